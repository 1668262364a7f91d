/*
 * Presses keys in a real main window connected to a local fake server and compares what its speech
 * queue handed to a recording engine. A test first stores the settings the window should start
 * with, then calls startWindow, which builds the window and puts the recorder in place. The
 * recorder keeps an utterance going until finishUtterance or finishAll ends it, so the test
 * decides when the queue moves on. Network text arrives through the event loop, so tests wait for
 * it in the console or the recorder before they judge what was spoken.
 */
#include "Bytes.h"
#include "RecordingSpeechEngine.h"
#include "WindowFixture.h"

#include "accessibility/SpeechQueue.h"
#include "settings/SettingsFile.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTest>

// Speech from the keyboard alone in the real main window, against the fake game server; the
// window's speech goes to a recorder instead of the system's service.
class SpeechKeysTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;
    // Set by startWindow for the window of the running test and left as it is by cleanup, so a
    // test calls startWindow before it touches this.
    RecordingSpeechEngine* engine = nullptr;

    // Kept out of init so that a test can write settings beforehand and have the window start with
    // them.
    void startWindow()
    {
        f = std::make_unique<WindowFixture>();
        engine = recordSpeechOf(f->window());
    }
    // Keys go to the command box, where the player types, so each shortcut has to work from there.
    // The key is an int because the data-driven test fetches it from an int column.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(f->commandBox(), Qt::Key(key), modifiers);
    }

private slots:
    void init()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        WindowFixture::freshWorkspace();
    }
    // Qt Test runs this after a failed check too, so no window lives on into the next test.
    void cleanup() { f.reset(); }

    // Goes through off, on and off again, checking the stored setting, the speech and the status
    // bar on the way.
    void theSpeechKeySwitchesVorlesenAndStoresIt()
    {
        startWindow();
        QVERIFY(f->connectToServer());
        f->server.send("Vor dem Einschalten.\n");
        // Once the console shows the line it has surely arrived, so the empty list below means it
        // was not spoken rather than not yet received.
        QTRY_VERIFY(f->consoleText().contains(QLatin1String("Vor dem Einschalten.")));
        QVERIFY(engine->spoken.isEmpty());

        press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, SettingsKey::speech),
                 QStringLiteral("1"));
        QCOMPARE(engine->spoken, QStringList{"Vorlesen an"});
        QCOMPARE(f->window().statusBar()->currentMessage(), QStringLiteral("Vorlesen an"));
        // Ends the announcement, which leaves the queue free to hand over the first game line as
        // soon as it comes.
        engine->finishUtterance();
        f->server.send("\x1b[1;31mEin Ork\x1b[0m greift an.\r\nDu wehrst dich.\r\n");
        // Two entries are the announcement and the first game line; the second game line waits
        // until finishAll ends the first.
        QTRY_COMPARE(engine->spoken.size(), 2);
        engine->finishAll();
        QCOMPARE(engine->spoken,
                 (QStringList{"Vorlesen an", "Ein Ork greift an.", "Du wehrst dich."}));
        // The shortcut must not leave a character in the command box.
        QCOMPARE(f->commandBox()->currentText(), QString());

        press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, SettingsKey::speech),
                 QStringLiteral("0"));
        // The announcement of switching off is itself spoken, although game text no longer is.
        QCOMPARE(engine->spoken.last(), QStringLiteral("Vorlesen aus"));
        engine->finishAll();
        f->server.send("Nicht mehr vorgelesen.\n");
        QTRY_VERIFY(f->consoleText().contains(QLatin1String("Nicht mehr vorgelesen.")));
        // Waits twice the delay after which an unfinished line is spoken, so that a late utterance
        // would show up as well.
        QTest::qWait(SpeechQueue::unfinishedLineMs * 2);
        QCOMPARE(engine->spoken.last(), QStringLiteral("Vorlesen aus"));
    }

    // The client's own status texts are spoken too, in their order, and before the game text
    // that still waits when they come.
    void withVorlesenStoredOnStatusTextsAndGameTextAreSpoken()
    {
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speech,
                                    QStringLiteral("1"));
        startWindow();
        QVERIFY(f->connectToServer());
        f->server.send("Willkommen in Eldrakar!\n");
        QTRY_VERIFY(f->consoleText().contains(QLatin1String("Willkommen")));
        f->server.closeClient();
        QTRY_VERIFY(f->consoleText().contains(QLatin1String("<Vexto> Getrennt")));
        // The condition ends utterances on each poll, because the queue hands over the next text
        // only when the current one is finished.
        QTRY_VERIFY(QTest::qWaitFor([this] {
            engine->finishAll();
            return engine->spoken.contains(QLatin1String("<Vexto> Getrennt"));
        }));
        // The server's port changes from run to run, hence the pattern. Without a match the index
        // is -1, and mid(0) below would compare the whole list.
        const int connected = engine->spoken.indexOf(QRegularExpression(
            QStringLiteral("^<Vexto> Verbunden zu .*127\\.0\\.0\\.1:\\d+, unverschlüsselt$")));
        QVERIFY2(connected >= 0, qPrintable(engine->spoken.join(" | ")));
        // Nothing was finished before the console showed the disconnection, so the greeting was
        // still waiting and both later messages went ahead of it.
        QCOMPARE(engine->spoken.mid(connected + 1).join(" | "),
                 QStringLiteral(
                     "<Vexto> Trenne Verbindung | <Vexto> Getrennt | Willkommen in Eldrakar!"));
    }

    // TLS ticked on a plain server: the warning that the connection is plain is said, before the
    // greeting that floods in behind it.
    void theSecurityWarningIsSpokenThroughAFlood()
    {
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speech,
                                    QStringLiteral("1"));
        startWindow();
        f->connectWithTls(f->server.port());
        QVERIFY(f->server.waitForClient());
        // The first connection is the attempt with TLS, the second the plain one that follows it.
        // The greeting must go to the second, hence the renewed wait for a client.
        QTRY_COMPARE_WITH_TIMEOUT(f->server.connectionCount(), 2, 10000);
        QVERIFY(f->server.waitForClient());
        QByteArray greeting;
        // Thirty lines are far more than the queue keeps waiting, so the greeting has to be
        // shortened while the warning survives.
        for (int n = 1; n <= 30; ++n) {
            greeting += "Willkommen in Eldrakar, der Stadt der tausend Tuerme, Zeile " +
                        QByteArray::number(n) + "\r\n";
        }
        f->server.send(greeting);
        QTRY_VERIFY(f->consoleText().contains(QLatin1String("Zeile 30")));
        engine->finishAll();
        const QString warning = QStringLiteral(
            "<Vexto> Der Server bietet kein TLS an, die Verbindung ist unverschlüsselt.");
        QVERIFY2(engine->messages.contains(warning), qPrintable(engine->spoken.join(" | ")));
        // The greeting begins either with the notice of skipped lines or with a line of its own,
        // whichever was spoken first.
        const int greetingStarts = engine->spoken.indexOf(
            QRegularExpression(QStringLiteral("\\d+ Zeilen? übersprungen|Willkommen.*")));
        QVERIFY2(engine->spoken.indexOf(warning) < greetingStarts,
                 qPrintable(engine->spoken.join(" | ")));
    }

    // With Vorlesen on, as messages of the client; off, not at all.
    void theHelpTextsAreSpokenWithVorlesen()
    {
        startWindow();
        press(Qt::Key_F11);
        QVERIFY(engine->spoken.isEmpty());
        press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        engine->finishAll();
        press(Qt::Key_F11);
        press(Qt::Key_F12);
        engine->finishAll();
        // Entry 0 is "Vorlesen an", so the help text starts at index 1.
        QCOMPARE(engine->spoken.mid(1, 2),
                 (QStringList{"<Vexto> Funktionen:", "<Vexto> ==========="}));
        QVERIFY(engine->spoken.contains(
            "<Vexto> => Mit Orca: Orcas Laptop-Belegung lässt den Nummernblock zum Gehen frei"));
        QVERIFY(engine->spoken.contains("<Vexto> Navigation:"));
        QCOMPARE(engine->spoken.last(), QStringLiteral("<Vexto> => Alt + 4 = westoben"));
        // Equal lists mean that everything spoken, the announcement included, was handed over as a
        // message, the kind the queue does not skip however long the help is.
        QCOMPARE(engine->messages, engine->spoken);
    }

    void itSpeaksWhileTheWindowIsInTheBackground()
    {
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speech,
                                    QStringLiteral("1"));
        startWindow();
        QVERIFY(f->connectToServer());
        // Ends the messages of the connection, so that the line sent later is spoken without
        // waiting behind them.
        engine->finishAll();
        QWidget other;
        other.show();
        other.activateWindow();
        // The other window must really be active first, or the test would pass without having put
        // the main window in the background.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!f->window().isActiveWindow());
        f->server.send("Jemand ruft dich.\n");
        QTRY_COMPARE(engine->spoken.last(), QStringLiteral("Jemand ruft dich."));
    }

    // A prompt the server marks (GA, EOR) is spoken at its mark: text that follows at once is
    // not taken for the rest of its line.
    void aMarkedPromptIsSpokenAtItsMark()
    {
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speech,
                                    QStringLiteral("1"));
        startWindow();
        QVERIFY(f->connectToServer());
        engine->finishAll();
        const int before = engine->spoken.size();
        // Without the first mark, "HP 20> Ein Ork kommt." would be one line. The second mark ends
        // a prompt that has no line end and nothing after it.
        f->server.send(bytes("HP 20> %FF%F9Ein Ork kommt.\r\nHP 12> %FF%EF"));
        QTRY_VERIFY(QTest::qWaitFor([this, before] {
            engine->finishAll();
            // Three more utterances are due: the prompt, the line and the second prompt.
            return engine->spoken.size() >= before + 3;
        }));
        QCOMPARE(engine->spoken.mid(before).join(" | "),
                 QStringLiteral("HP 20> | Ein Ork kommt. | HP 12>"));
    }

    void escapeStopsSpeechAtOnce()
    {
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speech,
                                    QStringLiteral("1"));
        startWindow();
        QVERIFY(f->connectToServer());
        engine->finishAll();
        f->server.send("eins\nzwei\ndrei\n");
        QTRY_VERIFY(engine->spoken.contains(QLatin1String("eins")));
        // Compared as a difference, so that the count does not depend on what was cut off while
        // the window started and connected.
        const int cutOffBefore = engine->cutOff;
        press(Qt::Key_Escape);
        QCOMPARE(engine->cutOff, cutOffBefore + 1);
        // Had Escape only cut off "eins", finishing would now bring up "zwei".
        engine->finishAll();
        QVERIFY(!engine->spoken.contains(QLatin1String("zwei")));
    }

    // Counted from the newest line that holds more than blanks, with speech off.
    void theLastLineKeysSpeakLineOneToTenFromTheNewest_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << "Zeile 12";
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << "Zeile 11";
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << "Zeile 4";
        // The 0 key stands for the tenth line: with twelve lines, 12 - 9 = 3.
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << "Zeile 3";
    }
    void theLastLineKeysSpeakLineOneToTenFromTheNewest()
    {
        QFETCH(int, key);
        QFETCH(QString, expected);
        startWindow();
        QVERIFY(f->connectToServer());
        QByteArray text;
        for (int n = 1; n <= 12; ++n) {
            // The blank line after each numbered one must not count, or Ctrl+2 would land on it
            // instead of on "Zeile 11".
            text += "Zeile " + QByteArray::number(n) + "\r\n\r\n";
        }
        f->server.send(text);
        QTRY_VERIFY(f->consoleText().contains(QLatin1String("Zeile 12")));
        f->typeText(f->commandBox(), QStringLiteral("schau"));

        press(key, Qt::ControlModifier);
        // Exactly one entry: with speech off, neither the connection message nor the game text was
        // spoken, only the line asked for.
        QCOMPARE(engine->spoken, QStringList{expected});
        QCOMPARE(f->commandBox()->currentText(), QStringLiteral("schau"));
    }

    void aLastLineKeyBeyondTheTextSaysSo()
    {
        startWindow();
        // Beside the news failure, the only line.
        f->window().addText("\nnur eine\n", 10);
        press(Qt::Key_1, Qt::ControlModifier);
        press(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(engine->spoken, (QStringList{"nur eine", "Keine Zeile 10"}));
    }

    void keypadCtrlOneStillWalks()
    {
        startWindow();
        QVERIFY(f->connectToServer());
        // Only the keypad modifier tells this key from the Ctrl+1 that reads the newest line.
        press(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(f->server.waitForReceived("suedwestunten\r\n"));
        QVERIFY(engine->spoken.isEmpty());
    }

    // Vorlesen and the silent lines alike.
    void theSettingsDialogSwitchesVorlesenWhenItCloses()
    {
        // The window starts before the settings are written, so it can learn of them only through
        // the dialog.
        startWindow();
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speech,
                                    QStringLiteral("1"));
        // The modal dialog runs its own event loop and holds up the key press until it closes. The
        // timer is therefore set beforehand and fires inside that loop.
        QTimer::singleShot(0, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialog->close();
            }
        });
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speechSilent,
                                    QStringLiteral("es regnet*"));
        QTest::keyClick(f->commandBox(), Qt::Key_S, Qt::ControlModifier);
        // The pattern "es regnet*" silences "Es regnet." despite the capital letter; the second
        // line shows that speech itself is on.
        f->window().addText("Es regnet.\nnach dem Dialog\n", 27);
        QCOMPARE(engine->spoken, QStringList{"nach dem Dialog"});
    }
};

QTEST_MAIN(SpeechKeysTest)
#include "SpeechKeysTest.moc"
