/*
 * Feeds character sequences with terminal escape codes to EscapeSequenceReader and checks what
 * comes out. A recording handler turns each callback into a readable string, so a whole run is
 * compared as one list in call order. The first table covers read(), which also hands on an
 * unfinished tail as text; the second covers readComplete(), which reports positions in the input
 * instead. The last test checks both around the length limit for a sequence.
 */
#include "console/EscapeSequenceReader.h"

#include <QTest>

namespace {

// Writes down what the reader hands on, one entry per call, with controls as \xNN.
class Trace : public EscapeSequenceHandler
{
public:
    QStringList entries;

    // Because neighbouring texts are merged, the tests do not depend on how many pieces the reader
    // cuts a text into. Two texts stay apart only if another callback was recorded between them,
    // so a sequence that is dropped silently leaves one joined entry.
    void print(QStringView text) override
    {
        // Runs the reader hands on one after the other are one text.
        if (!entries.isEmpty() && entries.last().startsWith(QLatin1String("text "))) {
            entries.last() += readable(text);
        } else {
            entries << QLatin1String("text ") + readable(text);
        }
    }
    void execute(QStringView control) override { entries << "control " + readable(control); }
    void csiDispatch(QStringView parameters, QStringView intermediates, QChar final) override
    {
        // The bars stay even when a field is empty, so "csi ||m" means no parameters, no
        // intermediates and the final m.
        entries << "csi " + readable(parameters) + '|' + readable(intermediates) + '|' + final;
    }
    void escDispatch(QStringView intermediates, QChar final) override
    {
        entries << "esc " + readable(intermediates) + '|' + final;
    }
    void oscDispatch(QStringView data) override { entries << "osc " + readable(data); }
    void dcsDispatch(QStringView parameters, QStringView intermediates, QChar final,
                     QStringView data) override
    {
        // A final that is itself a bar makes four in a row: parameters 1;2, no intermediates,
        // final | and data abc give "dcs 1;2||||abc".
        entries << "dcs " + readable(parameters) + '|' + readable(intermediates) + '|' + final +
                       '|' + readable(data);
    }

private:
    // Only characters below 0x20 are escaped, as two hex digits padded with zero, so BEL becomes
    // \x07. DEL (0x7f) stays as it is, and expected entries must contain it raw.
    static QString readable(QStringView text)
    {
        QString shown;
        for (const QChar c : text) {
            shown += c.unicode() < 0x20 ? QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0'))
                                        : QString(c);
        }
        return shown;
    }
};

} // namespace

class EscapeSequenceReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void sequencesAreHandedOnWholeAndTextAroundThem_data()
    {
        // Qt Test runs this slot first and then the test once per row; the column names and types
        // must match the QFETCH calls there.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("trace");
        // Fills the first column and returns the row by reference so that the caller can stream
        // the expected trace into the second. The literal is decoded as UTF-8, so bytes such as
        // \xc3\xa4 arrive as one character.
        auto row = [](const char* name, const char* text) -> QTestData& {
            return QTest::newRow(name) << QString::fromUtf8(text);
        };
        row("two sequences", "\x1b[1;31mrot\x1b[0m")
            << QStringList{"csi 1;31||m", "text rot", "csi 0||m"};
        row("no parameter", "\x1b[mtext") << QStringList{"csi ||m", "text text"};
        row("cursor movement", "\x1b[2;5Htext") << QStringList{"csi 2;5||H", "text text"};
        row("clear screen, erase line, home", "\x1b[2J\x1b[K\x1b[Ha")
            << QStringList{"csi 2||J", "csi ||K", "csi ||H", "text a"};
        row("private mode", "\x1b[?25ltext") << QStringList{"csi ?25||l", "text text"};
        row("intermediate", "\x1b[2 qx") << QStringList{"csi 2| |q", "text x"};
        // The literal is split because a hex escape takes every hex digit that follows; unsplit,
        // \x1b31 would be read as one number. The 3 is already the final here, which leaves 1m as
        // text.
        row("no bracket", "\x1b"
                          "31mtext")
            << QStringList{"esc |3", "text 1mtext"};
        row("an escape inside an unfinished one", "\x1b[\x1b[32m") << QStringList{"csi 32||m"};
        row("unterminated", "\x1b[31") << QStringList{"text \\x1b[31"};
        row("escape with intermediate", "\x1b(Bx") << QStringList{"esc (|B", "text x"};
        row("window title ended by BEL", "\x1b]0;Eldrakar \xe2\x80\x93 Vexto\x07weiter")
            << QStringList{"osc 0;Eldrakar – Vexto", "text weiter"};
        // The backslash of ST belongs to the string's end, so no separate esc entry appears for
        // it.
        row("window title ended by ST", "\x1b]2;Titel\x1b\\weiter")
            << QStringList{"osc 2;Titel", "text weiter"};
        // The escape does double duty: it ends the title, which is still handed on, and begins the
        // CSI.
        row("an OSC ended by another sequence", "\x1b]2;Titel\x1b[31mx")
            << QStringList{"osc 2;Titel", "csi 31||m", "text x"};
        row("DCS", "\x1bP1;2|abc\x1b\\x") << QStringList{"dcs 1;2||||abc", "text x"};
        row("DCS with intermediate and marker", "\x1bP>1$qm\x1b\\") << QStringList{"dcs >1|$|q|m"};
        row("DCS with a colon is ignored", "\x1bP1:2qdata\x1b\\x") << QStringList{"text x"};
        row("SOS, PM and APC", "a\x1bXsos\x1b\\b\x1b^pm\x1b\\c\x1b_apc\x1b\\d")
            << QStringList{"text abcd"};
        row("a colon in a CSI is ignored", "\x1b[38:5:196mx") << QStringList{"text x"};
        row("a marker after a parameter is ignored", "\x1b[1?mx") << QStringList{"text x"};
        // The rest up to the final m is still consumed, unlike after CAN below, where the m comes
        // out as text.
        row("a control inside a CSI is executed, the CSI ignored", "\x1b[3\n1mx")
            << QStringList{"control \\x0a", "text x"};
        row("a control inside an escape ends it", "\x1b(\aBx")
            << QStringList{"control \\x07", "text Bx"};
        row("controls in ground", "a\tb\r\nc\x07")
            << QStringList{"text a",        "control \\x09", "text b",       "control \\x0d",
                           "control \\x0a", "text c",        "control \\x07"};
        row("CAN cancels a sequence", "\x1b[31\x18mx") << QStringList{"control \\x18", "text mx"};
        row("SUB cancels a string", "\x1b]0;x\x1ay") << QStringList{"control \\x1a", "text y"};
        // The unfinished head vanishes, but the letter that broke it off is kept as text.
        row("a letter beyond ASCII ends a sequence's head", "\x1b[1\xc3\xa4x")
            << QStringList{"text äx"};
        row("DEL inside a CSI makes it ignored", "\x1b[3\x7f"
                                                 "1mx")
            << QStringList{"text x"};
        row("DEL after an escape is nothing", "\x1b\x7f"
                                              "cx")
            << QStringList{"esc |c", "text x"};
        row("DEL in text is text", "a\x7f") << QStringList{"text a\x7f"};
    }
    void sequencesAreHandedOnWholeAndTextAroundThem()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, trace);
        Trace handler;
        EscapeSequenceReader(handler).read(text);
        QCOMPARE(handler.entries, trace);
    }

    void anUnfinishedSequenceIsWhereReadingStops_data()
    {
        // "complete" is the index where an unfinished sequence begins, or the length if there is
        // none. "afterText" is the index just past the last text or control outside a sequence,
        // and 0 if there was none.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("complete");
        QTest::addColumn<int>("afterText");
        QTest::newRow("text") << QString("abc") << 3 << 3;
        QTest::newRow("escape alone") << QString("a\x1b") << 1 << 1;
        QTest::newRow("CSI parameters") << QString("a\x1b[1;3") << 1 << 1;
        QTest::newRow("OSC without its end") << QString("a\x1b]0;Titel") << 1 << 1;
        // A trailing escape may still become ST, so the whole OSC counts as unfinished and
        // complete stays at 1. With the backslash in the next row it moves to 12.
        QTest::newRow("OSC and the escape of its ST") << QString("a\x1b]0;Titel\x1b") << 1 << 1;
        QTest::newRow("OSC with its ST") << QString("a\x1b]0;Titel\x1b\\") << 12 << 1;
        QTest::newRow("DCS data") << QString("\x1bPqdata") << 0 << 0;
        QTest::newRow("an escape after a finished OSC") << QString("\x1b]0;T\x07\x1b") << 6 << 0;
        // Here the [ shows that the escape is no ST, so the OSC is finished at 5 and only the CSI
        // remains open.
        QTest::newRow("an escape that begins a CSI after a string")
            << QString("\x1b]0;T\x1b[3") << 5 << 0;
        // The newline at index 1 is outside any sequence and moves afterText to 2. The \x03 right
        // after an escape does not end it, otherwise [H would count as text and move afterText
        // further. The last escape, at 12, is left open.
        QTest::newRow("controls inside sequences are not text outside them")
            << QString("a\n\x1b\x03[H\x1b[3\n1m\x1b[") << 12 << 2;
        QTest::newRow("text after a sequence") << QString("\x1b[31mrot") << 8 << 8;
    }
    void anUnfinishedSequenceIsWhereReadingStops()
    {
        QFETCH(QString, text);
        QFETCH(int, complete);
        QFETCH(int, afterText);
        Trace handler;
        const EscapeSequenceReader::Progress progress =
            EscapeSequenceReader(handler).readComplete(text);
        QCOMPARE(progress.complete, complete);
        QCOMPARE(progress.afterText, afterText);
    }

    // A string that never ends does not swallow the text after it.
    void aSequenceLongerThanTheBoundIsText()
    {
        // The four characters of the head plus longestSequence - 5 letters make one less than the
        // bound, so the BEL below brings the sequence to exactly the bound and it is still
        // accepted.
        const QString title = "\x1b]0;" + QString(EscapeSequenceReader::longestSequence - 5, 'T');
        Trace ended;
        EscapeSequenceReader(ended).read(title + "\x07" + "weiter");
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(ended.entries, (QStringList{"osc 0;" + title.mid(4), "text weiter"}));

        Trace unended;
        EscapeSequenceReader(unended).read(title + "Tweiter");
        QCOMPARE(unended.entries, QStringList{"text \\x1b]0;" + title.mid(4) + "Tweiter"});
        // At exactly the bound without an end the reader still waits, so nothing is complete. One
        // more character, as in the next check, makes it give up and count the whole input as
        // complete.
        QCOMPARE(EscapeSequenceReader(unended).readComplete(title + "T").complete, 0);
        QCOMPARE(EscapeSequenceReader(unended).readComplete(title + "TT").complete,
                 title.size() + 2);
    }
};

// Runs the tests without creating an application object. The moc file is included below because
// the Q_OBJECT class is defined in a source file rather than a header.
QTEST_APPLESS_MAIN(EscapeSequenceReaderTest)
#include "EscapeSequenceReaderTest.moc"
