/*
 * Feeds text to a bare speech queue and compares what reaches a recording engine, without window,
 * server or voice. The queue hands over one utterance and holds the rest until the engine reports
 * the end, which the tests trigger with finishUtterance or finishAll. Game text goes in through
 * addText and may be skipped in a flood, messages of the client through addMessage are kept, and
 * sayNow speaks even when the queue is switched off. What is spoken therefore depends on how much
 * arrives before an utterance ends.
 */
#include "RecordingSpeechEngine.h"
#include "SpeechQueueState.h"

#include "accessibility/SpeechQueue.h"

#include <QTest>

// What the speech queue hands its engine: order, skipping in a flood, stopping.
class SpeechQueueTest : public QObject
{
    Q_OBJECT

    SpeechQueue* queue = nullptr;
    // Owned by the queue and gone with it; the test only looks in.
    RecordingSpeechEngine* engine = nullptr;

    // Lines of exactly 50 characters: "Zeile 01 " and dots.
    static QString line(int n)
    {
        // The number is padded to two digits so that all lines are equally long: nine characters
        // and 41 dots.
        return QStringLiteral("Zeile %1 ").arg(n, 2, 10, QLatin1Char('0')).leftJustified(50, '.');
    }

private slots:
    void init()
    {
        queue = new SpeechQueue;
        auto recording = std::make_unique<RecordingSpeechEngine>();
        // The address has to be taken before the move, which leaves the local pointer empty.
        engine = recording.get();
        queue->setEngine(std::move(recording));
        queue->setEnabled(true);
    }
    void cleanup() { delete queue; }

    void linesAreSpokenInOrderOneAfterTheOther()
    {
        queue->addText(QStringLiteral("Du stehst im Wald.\nEin Wolf heult.\n"));
        // The first line goes to the engine within addText; the second waits for the end of the
        // first.
        QCOMPARE(engine->spoken, QStringList{"Du stehst im Wald."});
        engine->finishUtterance();
        QCOMPARE(engine->spoken, (QStringList{"Du stehst im Wald.", "Ein Wolf heult."}));
        engine->finishUtterance();
        QCOMPARE(SpeechQueueState::waitingLines(*queue), 0);
    }

    void aLineSplitAcrossChunksIsSpokenOnceWhole()
    {
        queue->addText(QStringLiteral("Ein Hän"));
        // Completes the first line, brings an empty one and one of blanks, which are not spoken,
        // and begins another that the next chunk ends.
        queue->addText(QStringLiteral("dler ruft.\r\n\n   \nDa"));
        queue->addText(QStringLiteral("nach Stille.\n"));
        engine->finishAll();
        QCOMPARE(engine->spoken, (QStringList{"Ein Händler ruft.", "Danach Stille."}));
    }

    // What the console shows, nothing of what a terminal would act on: a window title may
    // even hold a line end.
    void escapeSequencesAreNotSpoken()
    {
        // The title runs to its \a, so the line end inside it ends no line and "Titel" stays
        // unspoken. The sequence that starts with ESC P likewise runs to its own end mark.
        queue->addText(QStringLiteral("\x1b]0;Eldrakar\nTitel\a\x1b[2J\x1b[H\x1b[91mDer "
                                      "Goblin\x1b[m knurrt.\a\n\x1bP1$r0m\x1b\\Stille.\n"));
        engine->finishAll();
        QCOMPARE(engine->spoken, (QStringList{"Der Goblin knurrt.", "Stille."}));
    }

    void aPromptWithoutLineEndIsSpokenWhenNothingFollows()
    {
        queue->addText(QStringLiteral("Name (neuer Spieler) ? "));
        // The text is held back at first, since the rest of the line might still come. After a
        // pause it is spoken, without the blank at its end.
        QVERIFY(engine->spoken.isEmpty());
        QTRY_COMPARE(engine->spoken, QStringList{"Name (neuer Spieler) ?"});
    }

    // Fifty-character lines: ten seconds of speech hold three of them.
    void aFloodSaysHowManyLinesItSkipsAndGoesOnWithTheNewest_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("forty lines")
            << 40 << QStringList{line(1), "36 Zeilen übersprungen", line(38), line(39), line(40)};
        // 5 - 1 - 3 = 1, which also checks the singular in the notice.
        QTest::newRow("one too many")
            << 5 << QStringList{line(1), "1 Zeile übersprungen", line(3), line(4), line(5)};
        QTest::newRow("just within") << 4 << QStringList{line(1), line(2), line(3), line(4)};
    }
    void aFloodSaysHowManyLinesItSkipsAndGoesOnWithTheNewest()
    {
        QFETCH(int, lines);
        QFETCH(QStringList, expected);
        for (int n = 1; n <= lines; ++n) {
            queue->addText(line(n) + QLatin1Char('\n'));
        }
        engine->finishAll();
        QCOMPARE(engine->spoken, expected);
    }

    // As the network hands a flood on: many lines in one piece, with colours and blank lines,
    // the first one begun in the piece before.
    void aFloodInOnePieceIsCountedNotRead_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("piece");
        QString flood;
        for (int n = 1; n <= 40; ++n) {
            // The blank lines between must not count: 80 lines arrive, but the notice speaks only
            // of those with text.
            flood += "\x1b[1;32m" + line(n) + "\x1b[0m\r\n\r\n";
        }
        QTest::newRow("whole lines") << QString() << flood;
        // The cut at 20 falls inside the first line: seven characters of colour sequence and
        // thirteen of text.
        QTest::newRow("first line begun before") << flood.left(20) << flood.mid(20);
    }
    void aFloodInOnePieceIsCountedNotRead()
    {
        QFETCH(QString, before);
        QFETCH(QString, piece);
        queue->addText(before);
        queue->addText(piece);
        engine->finishAll();
        QCOMPARE(engine->spoken,
                 (QStringList{"37 Zeilen übersprungen", line(38), line(39), line(40)}));
    }

    void skippingGoesOnWhileTheFloodLasts()
    {
        for (int n = 1; n <= 10; ++n) {
            queue->addText(line(n) + QLatin1Char('\n'));
        }
        engine->finishUtterance(); // the notice for lines 2 to 7 begins
        for (int n = 11; n <= 20; ++n) {
            queue->addText(line(n) + QLatin1Char('\n'));
        }
        engine->finishAll();
        QCOMPARE(engine->spoken,
                 (QStringList{line(1), "6 Zeilen übersprungen", "10 Zeilen übersprungen", line(18),
                              line(19), line(20)}));
    }

    // However much game text floods in before and after it.
    void theClientsOwnMessagesAreNeverSkippedAndGoBeforeWaitingGameText()
    {
        for (int n = 1; n <= 10; ++n) {
            queue->addText(line(n) + QLatin1Char('\n'));
        }
        queue->addMessage(QStringLiteral("\n<Vexto> Der Server bietet kein TLS an.\n"
                                         "\n<Vexto> Verbunden zu eldrakar\n"));
        for (int n = 11; n <= 40; ++n) {
            queue->addText(line(n) + QLatin1Char('\n'));
        }
        // A message without a line end is complete as it stands and does not wait for more.
        queue->addMessage(QStringLiteral("\n<Vexto> Getrennt"));
        engine->finishAll();
        QCOMPARE(engine->spoken,
                 (QStringList{line(1), "<Vexto> Der Server bietet kein TLS an.",
                              "<Vexto> Verbunden zu eldrakar", "<Vexto> Getrennt",
                              "36 Zeilen übersprungen", line(38), line(39), line(40)}));
        QCOMPARE(engine->messages,
                 (QStringList{"<Vexto> Der Server bietet kein TLS an.",
                              "<Vexto> Verbunden zu eldrakar", "<Vexto> Getrennt"}));
    }

    void silentLinesArePassedOverWhereverTheyStand_data()
    {
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"Es regnet.", "Thorin winkt dir zu.", "Ein Ork greift an.",
                              "Es regnet stark."};
        QTest::newRow("none") << QString() << all;
        // The pattern has to cover the whole line, so "Es regnet stark." is still spoken.
        QTest::newRow("whole line only") << "Es regnet." << QStringList{all[1], all[2], all[3]};
        // Capitals do not matter, and the wildcard takes in both lines about the rain.
        QTest::newRow("wildcard at the end") << "es regnet*" << QStringList{all[1], all[2]};
        QTest::newRow("wildcards around, blank lines and blanks")
            << "\n  * winkt *  \n\n"
            << QStringList{all[0], all[2], all[3]};
        QTest::newRow("several") << "Es*\n*Ork*" << QStringList{all[1]};
        // The question mark is no wildcard for a single character, so the line that ends in a full
        // stop is spoken.
        QTest::newRow("signs are plain text") << "Ein Ork greift an?" << all;
        QTest::newRow("colour sequences are not in the line")
            << "Thorin winkt dir zu." << QStringList{all[0], all[2], all[3]};
    }
    void silentLinesArePassedOverWhereverTheyStand()
    {
        QFETCH(QString, patterns);
        QFETCH(QStringList, expected);
        queue->setSilentLines(SilentLines(patterns));
        queue->addText(QStringLiteral("Es regnet.\n\x1b[33mThorin\x1b[0m winkt dir zu.\n"
                                      "Ein Ork greift an.\nEs regnet "));
        // The last line comes in two pieces and is judged as a whole: "Es regnet." must not
        // silence it, "es regnet*" must.
        queue->addText(QStringLiteral("stark."));
        engine->finishAll();
        // That line has no line end and is spoken only after the pause for unfinished lines, hence
        // the repeated comparison.
        QTRY_COMPARE(engine->spoken, expected);
    }

    void stoppingSilencesAtOnceAndDropsWhatWaits()
    {
        // One of each kind: "eins" is being spoken, "zwei" and "drei" wait, "vier" is unfinished.
        // With the message added, stopping has to drop all but the first.
        queue->addText(QStringLiteral("eins\nzwei\ndrei\nvier"));
        queue->addMessage(QStringLiteral("<Vexto> Getrennt\n"));
        queue->stop();
        QCOMPARE(engine->cutOff, 1);
        QCOMPARE(SpeechQueueState::waitingLines(*queue), 0);
        engine->finishAll();
        // Long enough for the unfinished "vier" to be spoken, had the stop left it behind.
        QTest::qWait(SpeechQueue::unfinishedLineMs * 2);
        QCOMPARE(engine->spoken, QStringList{"eins"});

        // Stopping does not switch the queue off: new text is spoken again at once.
        queue->addText(QStringLiteral("fünf\n"));
        QCOMPARE(engine->spoken, (QStringList{"eins", "fünf"}));
    }

    void switchedOffItSpeaksNoTextButStillWhatIsAskedFor()
    {
        queue->addText(QStringLiteral("eins\nzwei\n"));
        // Switching off cuts off the current utterance and drops "zwei".
        queue->setEnabled(false);
        QCOMPARE(engine->cutOff, 1);
        queue->addText(QStringLiteral("drei\n"));
        queue->sayNow(QStringLiteral("Zeile eins"));
        engine->finishAll();
        QCOMPARE(engine->spoken, (QStringList{"eins", "Zeile eins"}));
    }

    void askingForALineCutsOffWhatIsSpokenAndWaiting()
    {
        queue->addText(QStringLiteral("eins\nzwei\n"));
        queue->sayNow(QStringLiteral("die neueste Zeile"));
        QCOMPARE(engine->cutOff, 1);
        engine->finishAll();
        // The line asked for leaves the queue switched on, so later game text follows as usual.
        queue->addText(QStringLiteral("drei\n"));
        engine->finishAll();
        QCOMPARE(engine->spoken, (QStringList{"eins", "die neueste Zeile", "drei"}));
    }
};

// No widgets are used, so the tests need no display; the application object still runs the queue's
// timers.
QTEST_GUILESS_MAIN(SpeechQueueTest)
#include "SpeechQueueTest.moc"
