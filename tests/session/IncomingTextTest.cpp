/*
 * Feeds byte chunks to IncomingText and checks that the text coming out does not depend on where
 * the reads were cut. take() returns what can be shown now and holds back an unfinished end, which
 * the next take() continues or flush() hands out. The first test runs each input through many
 * splits and also derives the log text and the prompt count from the pieces. The others check
 * single pieces and exactly which bytes are held.
 */
#include "session/IncomingText.h"
#include "console/ShownText.h"

#include <QTest>

namespace {

// Only the tail of the prompt, so it matches whatever stands in front, as in "Name (neuer Spieler)
// ?".
constexpr char namePrompt[] = "Spieler) ?";

// What the console, the log and the prompt search make of a run of chunks.
struct Reading
{
    // The pieces joined as they came, escape sequences included.
    QString text;
    // The same pieces, each stripped of its escape sequences before joining.
    QString log;
    // Counts the pieces that completed a prompt, so a prompt reported twice shows up as 2.
    int prompts = 0;
};

// `cuts` are ascending byte offsets inside the input. The input's size is added as the last one:
// 15 bytes with a cut at 6 are taken as bytes 0 to 5 and 6 to 14, and no cuts at all give one
// chunk.
Reading readInChunks(const QByteArray& input, const QList<int>& cuts)
{
    IncomingText incoming;
    // One watch sees all the pieces of a reading, because the prompt may be spread over several of
    // them.
    MarkerWatch watch{QLatin1String(namePrompt)};
    Reading reading;
    const auto add = [&](const QString& piece) {
        reading.text += piece;
        // Each piece is stripped by itself, which gives the right log only if no sequence is
        // divided between two pieces.
        reading.log += withoutEscapeSequences(piece);
        reading.prompts += watch.foundIn(piece) ? 1 : 0;
    };
    int from = 0;
    for (const int cut : cuts + QList<int>{input.size()}) {
        add(incoming.take(input.constData() + from, cut - from));
        from = cut;
    }
    // Without the flush, an end still held back, such as an unfinished escape, would be missing
    // from all three results.
    add(incoming.flush());
    return reading;
}

} // namespace

class IncomingTextTest : public QObject
{
    Q_OBJECT

private slots:
    void everySplitReadsLikeTheWhole_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("prompts");

        QTest::newRow("umlauts, colours and the name prompt")
            << QByteArray("\x1b[1;31mGr\xc3\xbc\xc3\x9f"
                          "e\x1b[0m, Wanderer!\n\x1b[33mName (neuer Spieler) ?\x1b[0m ")
            << QString("\x1b[1;31mGrüße\x1b[0m, Wanderer!\n\x1b[33mName (neuer Spieler) ?\x1b[0m ")
            << QString("Grüße, Wanderer!\nName (neuer Spieler) ? ") << 1;
        QTest::newRow("three- and four-byte characters")
            << QByteArray("5 \xe2\x82\xac f\xc3\xbcr \xf0\x9f\x97\xa1!")
            << QString::fromUtf8("5 € für 🗡!") << QString::fromUtf8("5 € für 🗡!") << 0;
        // The length is given because a plain C string would end at the first NUL: 6 + 1 + 4 + 1 +
        // 3 = 15 bytes.
        QTest::newRow("NUL bytes are dropped, the text after them kept")
            << QByteArray("vorher\0nach\0her", 15) << QString("vorhernachher")
            << QString("vorhernachher") << 0;
        // 0xff starts no character, and 0xc3 lacks its second byte because "c" follows. Each
        // becomes one replacement character and the letter after it survives. The literals are
        // broken because "b" and "c" are hex digits and would join the escape before them.
        QTest::newRow("invalid bytes stay one replacement each")
            << QByteArray("a\xff"
                          "b\xc3"
                          "c")
            << QString("a\ufffdb\ufffdc") << QString("a\ufffdb\ufffdc") << 0;
        // Nothing follows to finish the sequence, so the log keeps it as well instead of dropping
        // it.
        QTest::newRow("an escape without its letter is text at the end")
            << QByteArray("Ende\x1b[1;") << QString("Ende\x1b[1;") << QString("Ende\x1b[1;") << 0;
        // The console text keeps every control as sent, while the log keeps just the readable
        // line. The prompt must still be found among them.
        QTest::newRow("a window title, screen controls and a bell, as a shell sends them")
            << QByteArray("\x1b]0;Eldrakar: ~\x07\x1b[2J\x1b[H\x1b[?2004h\x1b[91mName\x1b[m "
                          "(neuer Spieler) ?\x07\x1bP1$r0m\x1b\\\x1b(B\n")
            << QString("\x1b]0;Eldrakar: ~\x07\x1b[2J\x1b[H\x1b[?2004h\x1b[91mName\x1b[m "
                       "(neuer Spieler) ?\x07\x1bP1$r0m\x1b\\\x1b(B\n")
            << QString("Name (neuer Spieler) ?\n") << 1;
    }
    void everySplitReadsLikeTheWhole()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QFETCH(QString, log);
        QFETCH(int, prompts);

        // Starts with one empty list of cuts, the whole input in one chunk. With a cut at each
        // inner position and one list of all cuts, 15 bytes make 1 + 14 + 1 = 16 readings.
        QList<QList<int>> splits{{}};
        for (int cut = 1; cut < input.size(); ++cut) {
            splits.append({cut});
        }
        QList<int> everyByte;
        for (int cut = 1; cut < input.size(); ++cut) {
            everyByte.append(cut);
        }
        splits.append(everyByte);

        for (const QList<int>& cuts : qAsConst(splits)) {
            const Reading reading = readInChunks(input, cuts);
            // Names the failing split: a single cut by its offset, the others by their number of
            // cuts, with "0 cuts" for the whole input.
            const QString where = cuts.size() == 1 ? QString("split at %1").arg(cuts.first())
                                                   : QString("%1 cuts").arg(cuts.size());
            QVERIFY2(reading.text == text, qPrintable(where + ": " + reading.text));
            QVERIFY2(reading.log == log, qPrintable(where + ": " + reading.log));
            QVERIFY2(reading.prompts == prompts, qPrintable(where));
        }
    }

    // The console shows what it gets at once: a sequence that the reads cut reaches it whole.
    void aSequenceSplitOverChunksReachesTheConsoleWhole_data()
    {
        // `shown` has one entry for each chunk. An empty one means that the chunk was held back
        // completely.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a sequence split over two chunks")
            << QList<QByteArray>{"\x1b[3", "1mX"} << QStringList{"", "\x1b[31mX"};
        // The "A" may not wait for the sequence behind it; only the escape is held.
        QTest::newRow("a sequence split after its escape")
            << QList<QByteArray>{"A\x1b", "[1;32mX"} << QStringList{"A", "\x1b[1;32mX"};
        QTest::newRow("a sequence split over three chunks")
            << QList<QByteArray>{"\x1b", "[1;", "34mX"} << QStringList{"", "", "\x1b[1;34mX"};
    }
    void aSequenceSplitOverChunksReachesTheConsoleWhole()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, shown);
        IncomingText incoming;
        QStringList pieces;
        for (const QByteArray& chunk : qAsConst(chunks)) {
            pieces << incoming.take(chunk.constData(), chunk.size());
        }
        QCOMPARE(pieces, shown);
        // The last chunk completed the sequence, so nothing may remain.
        QCOMPARE(incoming.flush(), QString());
    }

    void anUnfinishedEndWaitsForTheNextChunk_data()
    {
        // `held` is the end of the input that take() keeps back; empty means that all of it comes
        // out at once.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("held");
        QTest::newRow("escape and bracket") << QByteArray("a\x1b[") << QByteArray("\x1b[");
        QTest::newRow("escape with parameters")
            << QByteArray("a\x1b[1;3") << QByteArray("\x1b[1;3");
        QTest::newRow("escape alone") << QByteArray("a\x1b") << QByteArray("\x1b");
        // Even a finished colour change waits when no text follows it.
        QTest::newRow("a colour change at the end")
            << QByteArray("a\x1b[1;31m") << QByteArray("\x1b[1;31m");
        QTest::newRow("colour changes before an unfinished one")
            << QByteArray("a\x1b[0m\x1b[1m\x1b[3") << QByteArray("\x1b[0m\x1b[1m\x1b[3");
        // Each repetition is 7 bytes, so the run is 7 times maxCarry long and cannot be held.
        const QByteArray manyColours = QByteArray("\x1b[1;31m").repeated(IncomingText::maxCarry);
        QTest::newRow("colour changes longer than the bound")
            << QByteArray("a" + manyColours) << QByteArray();
        // Giving up on the long run must not give up the unfinished sequence behind it: its 3
        // bytes are still held.
        QTest::newRow("colour changes longer than the bound, then an unfinished one")
            << QByteArray("a" + manyColours + "\x1b[3") << QByteArray("\x1b[3");
        QTest::newRow("a finished escape before text") << QByteArray("\x1b[1;31mx") << QByteArray();
        QTest::newRow("an escape that is no colour change")
            << QByteArray("a\x1b[2J") << QByteArray("\x1b[2J");
        QTest::newRow("a control inside an unfinished escape")
            << QByteArray("a\x1b\x03") << QByteArray("\x1b\x03");
        QTest::newRow("a private mode") << QByteArray("\x1b[?25") << QByteArray("\x1b[?25");
        QTest::newRow("a window title") << QByteArray("a\x1b]0;Tit") << QByteArray("\x1b]0;Tit");
        // The last escape may be the first half of the title's terminator, so it stays with the
        // title.
        QTest::newRow("a window title and the escape of its ST")
            << QByteArray("a\x1b]0;T\x1b") << QByteArray("\x1b]0;T\x1b");
        QTest::newRow("a finished window title before text")
            << QByteArray("a\x1b]0;T\x1b\\b") << QByteArray();
        QTest::newRow("device control") << QByteArray("a\x1bPq#0;2") << QByteArray("\x1bPq#0;2");
        // The bound keeps a title that never ends from holding back the text for good; past it,
        // everything comes out.
        QTest::newRow("a window title longer than the bound")
            << QByteArray("a\x1b]0;" + QByteArray(IncomingText::maxCarry, 'T')) << QByteArray();
        QTest::newRow("an escape longer than the bound")
            << QByteArray("\x1b[" + QByteArray(IncomingText::maxCarry, '1')) << QByteArray();
        QTest::newRow("two of three bytes") << QByteArray("a\xe2\x82") << QByteArray("\xe2\x82");
        QTest::newRow("three of four bytes")
            << QByteArray("a\xf0\x9f\x97") << QByteArray("\xf0\x9f\x97");
        QTest::newRow("a lead byte alone") << QByteArray("a\xc3") << QByteArray("\xc3");
        QTest::newRow("a complete character") << QByteArray("a\xc3\xa4") << QByteArray();
        // No later byte could complete this one, so waiting would be pointless. It comes out at
        // once as a replacement character.
        QTest::newRow("a stray continuation byte") << QByteArray("a\xa4") << QByteArray();
        QTest::newRow("a byte that starts no character") << QByteArray("a\xf8") << QByteArray();
    }
    void anUnfinishedEndWaitsForTheNextChunk()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, held);
        IncomingText incoming;
        const QString shown = incoming.take(input.constData(), input.size());
        // What was shown and what was held must add up to the input. For "a\xe2\x82" the first
        // part is "a", and the flush gives what fromUtf8() makes of the two bytes left over.
        QCOMPARE(shown, QString::fromUtf8(input.left(input.size() - held.size())));
        QCOMPARE(incoming.flush(), QString::fromUtf8(held));
        // The first flush emptied the buffer; a second one must not repeat the end.
        QCOMPARE(incoming.flush(), QString());
    }
};

// No application object is created: the calls are synchronous and need no event loop.
QTEST_APPLESS_MAIN(IncomingTextTest)
#include "IncomingTextTest.moc"
