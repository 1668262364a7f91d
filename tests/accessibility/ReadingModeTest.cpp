/*
 * Drives the main window by key events and checks three things: the console's caret, the focus,
 * and the utterances a recording engine collects. Before each test, init builds a fresh window
 * with speech switched on, adds two known lines and empties the record, so a test sees only what
 * its own keys cause. Tests enter reading mode through the command box's shortcut and then send
 * keys to the console, which has the focus from then on.
 */
#include "RecordingSpeechEngine.h"
#include "WindowFixture.h"

#include "accessibility/SpeechQueue.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

// Reading mode in the real main window with real key events: where the caret goes, what
// Vorlesen says on the way, and how the command box gets the focus back.
class ReadingModeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;
    // Owned by the window in f, so it is valid only until cleanup; init sets it anew for each
    // test.
    RecordingSpeechEngine* engine = nullptr;

    void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    void enterReadingMode()
    {
        press(f->commandBox(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    }
    int caret() const { return f->console()->textCursor().position(); }
    int lineStart(const char* text) const
    {
        // The first match in the document, wherever it stands in a line: "irt" gives the position
        // one after "Wirt".
        return f->console()->document()->find(QString::fromUtf8(text)).selectionStart();
    }

private slots:
    void init()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        WindowFixture::freshWorkspace();
        // Written before the window is made, so the setting is in place from its start.
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speech,
                                    QStringLiteral("1"));
        f = std::make_unique<WindowFixture>();
        engine = recordSpeechOf(f->window());
        f->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f->window()));
        const QByteArray text = "\nDer Wirt nickt.\nEin Ork greift an.\n\n";
        f->window().addText(text.constData(), text.size());
        // Ending one utterance can start the next in the queue, so all are run out before the
        // record is cleared.
        engine->finishAll();
        engine->spoken.clear();
    }
    void cleanup() { f.reset(); }

    void theCaretStartsOnTheNewestLineAndTheKeysMoveIt()
    {
        enterReadingMode();
        QTextBrowser* console = f->console();
        QVERIFY(console->hasFocus());
        QCOMPARE(console->cursorWidth(), 2);
        QCOMPARE(caret(), lineStart("Ein Ork"));

        press(console, Qt::Key_Up);
        QCOMPARE(caret(), lineStart("Der Wirt"));
        press(console, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(caret(), lineStart("Wirt"));
        press(console, Qt::Key_Right);
        QCOMPARE(caret(), lineStart("irt"));
        press(console, Qt::Key_End);
        // Six characters on from "nickt." is the position behind its full stop.
        QCOMPARE(caret(), lineStart("nickt.") + 6);
        press(console, Qt::Key_Home);
        QCOMPARE(caret(), lineStart("Der Wirt"));
        press(console, Qt::Key_Down);
        QCOMPARE(caret(), lineStart("Ein Ork"));
        press(console, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(caret(), 0);
        press(console, Qt::Key_End, Qt::ControlModifier);
        // characterCount includes the final paragraph separator, so the last caret position is one
        // less.
        QCOMPARE(caret(), console->document()->characterCount() - 1);

        // No utterance is ended between the keys, so each line must be spoken without waiting for
        // the one before. Nine key presses give eight entries: the jumps to the start and the end
        // add only one between them.
        QCOMPARE(engine->spoken,
                 (QStringList{"Ein Ork greift an.", "Der Wirt nickt.", "Wirt", "i",
                              "Der Wirt nickt.", "Der Wirt nickt.", "Ein Ork greift an.",
                              "<Vexto> News nicht erreichbar!"}));
    }

    void newTextNeverMovesTheCaret_data()
    {
        QTest::addColumn<bool>("atTheEnd");
        QTest::newRow("on a line") << false;
        QTest::newRow("at the very end") << true;
    }
    void newTextNeverMovesTheCaret()
    {
        QFETCH(bool, atTheEnd);
        enterReadingMode();
        // The harder case: a text cursor standing where text is inserted normally moves along with
        // it.
        if (atTheEnd) {
            press(f->console(), Qt::Key_End, Qt::ControlModifier);
        }
        const int before = caret();
        const QByteArray more = "Der Ork flieht.\nStille.\n";
        f->window().addText(more.constData(), more.size());
        // Shows that the text arrived; otherwise an unmoved caret would prove nothing.
        QVERIFY(f->consoleText().contains(QLatin1String("Stille.")));
        QCOMPARE(caret(), before);
        QVERIFY(f->console()->hasFocus());
    }

    void escapeGoesBackToTheCommandBox()
    {
        enterReadingMode();
        press(f->console(), Qt::Key_Escape);
        QVERIFY(f->commandBox()->hasFocus());
        QCOMPARE(f->console()->cursorWidth(), 0);
        // Outside reading mode the console cannot take the focus at all, and a cursor width of 0
        // hides the caret.
        QCOMPARE(f->console()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(f->commandBox()->currentText(), QString());
    }

    void typingALetterGoesBackToTheCommandBoxWithIt()
    {
        f->typeText(f->commandBox(), QStringLiteral("sag "));
        enterReadingMode();
        press(f->console(), Qt::Key_Up);
        // The letter must not be lost with the change of focus: it joins the "sag " typed earlier.
        f->typeText(f->console(), QStringLiteral("ü"));
        QVERIFY(f->commandBox()->hasFocus());
        QCOMPARE(f->commandBox()->currentText(), QStringLiteral("sag ü"));
        QCOMPARE(f->console()->cursorWidth(), 0);
    }

    void theKeypadStillWalksFromReadingMode()
    {
        QVERIFY(f->connectToServer());
        enterReadingMode();
        // The keypad modifier tells this key from the 8 in the digit row. The direction goes
        // straight to the server and leaves the command box empty.
        press(f->console(), Qt::Key_8, Qt::KeypadModifier);
        QVERIFY(f->server.waitForReceived("norden\r\n"));
        QCOMPARE(f->commandBox()->currentText(), QString());
    }

    void theLastLineKeysWorkFromReadingModeToo()
    {
        enterReadingMode();
        engine->finishAll();
        // Counted from the newest line: "Ein Ork greift an." is the first, "Der Wirt nickt." the
        // second.
        press(f->console(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(engine->spoken.last(), QStringLiteral("Der Wirt nickt."));
        QVERIFY(f->console()->hasFocus());
    }
};

QTEST_MAIN(ReadingModeTest)
#include "ReadingModeTest.moc"
