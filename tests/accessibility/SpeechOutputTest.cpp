/*
 * Checks which speech output is chosen, how the queue drives the engines for screen reader
 * notifications and for the own voice, and how window and settings dialog act on the choice. Both
 * engines end in recorders: one keeps the notifications raised, the other the calls to the voice
 * along with whether it is done. Tests on a bare queue keep their records locally, while tests
 * with a window use the members, because the window's engines live until cleanup. The voice moves
 * on only when a test marks it done; the notification engine goes on by itself after a while.
 */
#include "SpeechQueueState.h"
#include "WindowFixture.h"

#include "accessibility/SapiVoiceEngine.h"
#include "accessibility/SilentSpeechEngine.h"
#include "accessibility/SpeechOutputChoice.h"
#include "accessibility/SpeechOutputs.h"
#include "accessibility/SpeechQueue.h"
#include "accessibility/UiaNotificationEngine.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QComboBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <memory>

// Lets the enum travel through the columns of data-driven tests. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(SpeechOutput)

namespace {

// What reached UI Automation, one notification after the other.
struct RaisedNotifications
{
    QVector<UiaNotification> raised;

    QStringList texts() const
    {
        QStringList texts;
        for (const UiaNotification& notification : raised) {
            texts << notification.text;
        }
        return texts;
    }
};

// The engine keeps a reference to the record, so the record must outlive it. The callback answers
// true for each notification.
std::unique_ptr<UiaNotificationEngine> recordingUiaEngine(RaisedNotifications& record)
{
    return std::make_unique<UiaNotificationEngine>([&record](const UiaNotification& notification) {
        record.raised.append(notification);
        return true;
    });
}

// What reached the SAPI voice; it is done speaking when the test says so.
struct VoiceCalls
{
    struct Call
    {
        QString text;
        unsigned flags;
    };
    QVector<Call> calls;
    // An idle voice counts as done, so the first line can start at once.
    bool done = true;

    // Calls that only silence the voice carry a null text. They are left out here but stay in
    // calls, where their flags can be checked.
    QStringList spoken() const
    {
        QStringList texts;
        for (const Call& call : calls) {
            if (!call.text.isNull()) {
                texts << call.text;
            }
        }
        return texts;
    }
};

class RecordingVoice : public SapiVoice
{
public:
    explicit RecordingVoice(VoiceCalls& record) : record(record) {}
    void speak(const QString& text, unsigned flags) override
    {
        record.calls.append({text, flags});
        // A real text keeps the voice busy until the test sets done; a null text only silences, so
        // the voice is idle right after it.
        record.done = text.isNull();
    }
    // The engine has to ask for this repeatedly, as the recorder never reports an end on its own.
    bool isDone() override { return record.done; }

private:
    VoiceCalls& record;
};

std::unique_ptr<SapiVoiceEngine> recordingSapiEngine(VoiceCalls& record)
{
    return std::make_unique<SapiVoiceEngine>(std::make_unique<RecordingVoice>(record));
}

// Ordinary lines go out without the purge flag, so that they cut nothing off.
constexpr unsigned speakPlainText = SapiVoice::async | SapiVoice::isNotXml;
// Goes together with a null text: purging drops what is being spoken and puts nothing in its
// place.
constexpr unsigned silence = SapiVoice::async | SapiVoice::purgeBeforeSpeak;

// The queue is a child of the window, so the reference is good only as long as the fixture lives.
SpeechQueue& speechOf(WindowFixture& f)
{
    return *f.window().findChild<SpeechQueue*>(QStringLiteral("speech"));
}

} // namespace

// Who speaks for Vorlesen: the choice, the screen reader's notifications and the own voice as
// the queue drives them, and the window that says when nothing can speak. The engines end at a
// recorder where they would call Windows; WindowsSpeechTest goes on from there.
class SpeechOutputTest : public QObject
{
    Q_OBJECT

    // Outlive the window, whose engines write to them until it is gone.
    RaisedNotifications notifications;
    VoiceCalls voiceCalls;
    // Declared after the records and so destroyed before them, even if cleanup did not get to run.
    std::unique_ptr<WindowFixture> f;

    void pressSpeechKey()
    {
        QTest::keyClick(f->commandBox(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    }

private slots:
    void init()
    {
        WindowFixture::freshWorkspace();
        notifications = {};
        // Also sets done back to true, so that a voice left busy by one test does not hold up the
        // next.
        voiceCalls = {};
    }
    void cleanup() { f.reset(); }

    void theStoredChoiceWinsAndOtherwiseARunningScreenReader_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("screenReaderRuns");
        QTest::addColumn<bool>("windowsBuild");
        QTest::addColumn<SpeechOutput>("expected");
        const auto reader = SpeechOutput::ScreenReader;
        const auto voice = SpeechOutput::OwnVoice;
        // With nothing stored, a running screen reader decides.
        QTest::newRow("nothing stored, a reader runs") << "" << true << true << reader;
        QTest::newRow("nothing stored, no reader") << "" << false << true << voice;
        QTest::newRow("voice stored, a reader runs") << "voice" << true << true << voice;
        // A stored choice holds even when no reader runs.
        QTest::newRow("reader stored, none runs") << "screenreader" << false << true << reader;
        // A value that names no output counts as nothing stored, so the running reader wins.
        QTest::newRow("an unknown value") << "laut" << true << true << reader;
        // An output that this build does not have cannot be chosen: the stored reader gives way to
        // the only one there is.
        QTest::newRow("one output: reader stored") << "screenreader" << true << false << voice;
        QTest::newRow("one output: a reader runs") << "" << true << false << voice;
    }
    void theStoredChoiceWinsAndOtherwiseARunningScreenReader()
    {
        QFETCH(QString, stored);
        QFETCH(bool, screenReaderRuns);
        QFETCH(bool, windowsBuild);
        QFETCH(SpeechOutput, expected);
        const QVector<SpeechOutput> built =
            windowsBuild ? QVector<SpeechOutput>{SpeechOutput::ScreenReader, SpeechOutput::OwnVoice}
                         : QVector<SpeechOutput>{SpeechOutput::OwnVoice};
        // Stored value, running reader and built outputs are all passed in, so the rows for both
        // kinds of build run on every platform.
        QCOMPARE(SpeechOutputs::chosen(stored, screenReaderRuns, built), expected);
    }

    // As before Windows 10 version 1709, which has no notifications, or with no voice.
    void anOutputThatCannotSpeakGivesWayToTheNextThatCan_data()
    {
        QTest::addColumn<bool>("readerSpeaks");
        QTest::addColumn<bool>("voiceSpeaks");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both speak") << true << true << "reader";
        QTest::newRow("no notifications") << false << true << "voice";
        QTest::newRow("no voice") << true << false << "reader";
        // When neither can speak, the first output's engine is returned although the voice was
        // tried as well, hence "silent reader".
        QTest::newRow("neither") << false << false << "silent reader";
    }
    void anOutputThatCannotSpeakGivesWayToTheNextThatCan()
    {
        QFETCH(bool, readerSpeaks);
        QFETCH(bool, voiceSpeaks);
        QFETCH(QString, expected);
        QStringList made;
        // Notes each output it is asked for, so the test can see the order and where the search
        // stopped. The notification engine stands for either output here, since only whether it
        // can speak matters.
        const auto make = [&](SpeechOutput output) -> std::unique_ptr<SpeechEngine> {
            const bool reader = output == SpeechOutput::ScreenReader;
            made << (reader ? "reader" : "voice");
            std::unique_ptr<SpeechEngine> engine;
            if (reader ? readerSpeaks : voiceSpeaks) {
                engine = recordingUiaEngine(notifications);
            } else {
                engine = std::make_unique<SilentSpeechEngine>();
            }
            // The name tells afterwards which output the returned engine was made for.
            engine->setObjectName(made.last());
            return engine;
        };
        const std::unique_ptr<SpeechEngine> engine =
            firstEngineThatSpeaks({SpeechOutput::ScreenReader, SpeechOutput::OwnVoice}, make);
        QCOMPARE((engine->canSpeak() ? "" : "silent ") + engine->objectName(), expected);
        QCOMPARE(made.first(), QStringLiteral("reader"));

        // A stored choice is the only one tried.
        made.clear();
        // This holds in the rows without a voice too: the silent engine comes back, and the reader
        // is not tried in its stead.
        QCOMPARE(firstEngineThatSpeaks({SpeechOutput::OwnVoice}, make)->objectName(),
                 QStringLiteral("voice"));
        QCOMPARE(made, QStringList{"voice"});
    }

    void theScreenReaderIsHandedOneLineAtATimeAndNeverAFlood()
    {
        RaisedNotifications record;
        SpeechQueue queue;
        queue.setEngine(recordingUiaEngine(record));
        queue.setEnabled(true);

        queue.addText(QStringLiteral("Ein Ork greift an.\r\nDu wehrst dich.\r\n"));
        // Checked right after addText: the first line goes out at once, the second has to wait.
        QCOMPARE(record.texts(), QStringList{"Ein Ork greift an."});
        const UiaNotification& first = record.raised.first();
        // Plain numbers, since the Windows headers that name them are not there on every platform.
        QCOMPARE(first.kind, 4);       // NotificationKind_Other
        QCOMPARE(first.processing, 2); // NotificationProcessing_All
        QCOMPARE(first.activityId, QStringLiteral("Vexto.Vorlesen"));
        // The test finishes nothing here; the second line follows once the engine itself takes the
        // first for read.
        QTRY_COMPARE(record.texts(), (QStringList{"Ein Ork greift an.", "Du wehrst dich."}));
        QCOMPARE(record.raised.last().processing, 2);

        // Forty lines at once: the reader has the first, three more wait, the rest is counted.
        QString flood;
        for (int n = 1; n <= 40; ++n) {
            flood +=
                QStringLiteral("Zeile %1 ").arg(n, 2, 10, QLatin1Char('0')).leftJustified(50, '.') +
                QLatin1Char('\n');
        }
        // The two earlier lines must be out of the queue first, or they would be counted with the
        // flood.
        QTRY_VERIFY(SpeechQueueState::waitingLines(queue) == 0);
        const int before = record.raised.size();
        queue.addText(flood);
        // Forty lines add a single notification for now. Each is fifty characters long, and three
        // of them are what the queue lets wait.
        QTRY_COMPARE(record.raised.size(), before + 1);
        QCOMPARE(SpeechQueueState::waitingLines(queue), 3);
    }

    void whatFollowsAStopSupersedesWhatTheReaderStillHas()
    {
        RaisedNotifications record;
        SpeechQueue queue;
        queue.setEngine(recordingUiaEngine(record));
        queue.setEnabled(true);
        queue.addText(QStringLiteral("Eine lange Beschreibung des Raumes.\nUnd noch mehr.\n"));
        // Cuts off the description and drops "Und noch mehr.", which therefore never reaches the
        // record.
        queue.sayNow(QStringLiteral("Keine Zeile 10"));
        queue.addText(QStringLiteral("Danach.\n"));
        QTRY_COMPARE(record.texts(), (QStringList{"Eine lange Beschreibung des Raumes.",
                                                  "Keine Zeile 10", "Danach."}));
        // A notification already raised is in the reader's hands, so the next one after a stop is
        // marked to supersede it. The one after that is ordinary again, or it would cut off the
        // answer.
        QCOMPARE(record.raised[1].processing, 1); // NotificationProcessing_ImportantMostRecent
        QCOMPARE(record.raised[2].processing, 2);
    }

    // Game text may hold what SAPI would read as its markup, such as a silence or a new voice.
    void theOwnVoiceSpeaksEachLineAsPlainTextAndTheNextWhenItIsDone()
    {
        VoiceCalls record;
        SpeechQueue queue;
        queue.setEngine(recordingSapiEngine(record));
        queue.setEnabled(true);

        queue.addText(QStringLiteral("<silence msec=\"60000\"/>Ein Ork.\nDu fliehst.\n"));
        // The markup arrives unchanged in the text; what keeps the voice from obeying it is the
        // flag checked below.
        QCOMPARE(record.calls.size(), 1);
        QCOMPARE(record.calls[0].text, QStringLiteral("<silence msec=\"60000\"/>Ein Ork."));
        QCOMPARE(record.calls[0].flags, speakPlainText);
        // Several polls pass while the voice is still busy, and none of them may bring the second
        // line.
        QTest::qWait(SapiVoiceEngine::pollMs * 4);
        QCOMPARE(record.calls.size(), 1);
        record.done = true;
        QTRY_COMPARE(record.spoken(),
                     (QStringList{"<silence msec=\"60000\"/>Ein Ork.", "Du fliehst."}));
        QCOMPARE(record.calls.last().flags, speakPlainText);

        // The voice is still busy with "Du fliehst.", so there is something to silence.
        queue.stop();
        QVERIFY(record.calls.last().text.isNull());
        QCOMPARE(record.calls.last().flags, silence);
    }

    void withoutSpeechTheKeySaysSoInsteadOfVorlesenAn()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        f = std::make_unique<WindowFixture>();
        // Replaces whatever engine the window chose at its start, so the result does not depend on
        // the machine's own speech.
        speechOf(*f).setEngine(std::make_unique<SilentSpeechEngine>());
        // The second press shows that the refused first one changed nothing: had it switched
        // speech on inwardly, the second would announce switching off.
        for (int press = 1; press <= 2; ++press) {
            pressSpeechKey();
            QCOMPARE(f->window().statusBar()->currentMessage(),
                     QStringLiteral("Keine Sprachausgabe vorhanden, Vorlesen bleibt aus"));
            QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, SettingsKey::speech),
                     QStringLiteral("0"));
            QVERIFY(!speechOf(*f).isEnabled());
        }
    }

    void theScreenReaderGetsVorlesenAnFirstThenTheGameInOrder()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        f = std::make_unique<WindowFixture>();
        RaisedNotifications& record = notifications;
        // Set before the connection is made, so that nothing reaches the system's own speech.
        // Speech is still off, so the connection message is not recorded.
        speechOf(*f).setEngine(recordingUiaEngine(record));
        QVERIFY(f->connectToServer());

        pressSpeechKey();
        QCOMPARE(record.texts(), QStringList{"Vorlesen an"});
        // The announcement supersedes what the reader may still have, while the game lines after
        // it wait their turn behind it.
        QCOMPARE(record.raised[0].processing, 1);
        f->server.send("\x1b[1;31mEin Ork\x1b[0m greift an.\r\nDu wehrst dich.\r\n");
        QTRY_COMPARE(record.texts(),
                     (QStringList{"Vorlesen an", "Ein Ork greift an.", "Du wehrst dich."}));
        QCOMPARE(record.raised[1].processing, 2);
        QCOMPARE(record.raised[2].processing, 2);
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, SettingsKey::speech),
                 QStringLiteral("1"));
    }

    void theOwnVoiceGetsVorlesenAnFirstThenTheGameInOrder()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        f = std::make_unique<WindowFixture>();
        VoiceCalls& record = voiceCalls;
        speechOf(*f).setEngine(recordingSapiEngine(record));
        QVERIFY(f->connectToServer());

        pressSpeechKey();
        QCOMPARE(record.spoken(), QStringList{"Vorlesen an"});
        f->server.send("Ein Ork greift an.\r\nDu wehrst dich.\r\n");
        QTRY_VERIFY(QTest::qWaitFor([&] {
            // Ends the current utterance on each poll; otherwise the voice would stay busy with
            // "Vorlesen an" and the game lines would never come.
            record.done = true;
            return record.spoken().size() == 3;
        }));
        QCOMPARE(record.spoken(),
                 (QStringList{"Vorlesen an", "Ein Ork greift an.", "Du wehrst dich."}));
        for (const VoiceCalls::Call& call : record.calls) {
            // A null text always comes with the purge and a spoken line never does, so no game
            // line cuts off the one before it.
            QCOMPARE(call.flags, call.text.isNull() ? silence : speakPlainText);
        }
    }

    // Nothing stored: no screen reader runs where the tests run.
    void theWindowSpeaksThroughTheOutputTheSettingsChoose_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<SpeechOutput>("expected");
#ifdef Q_OS_WIN
        QTest::newRow("nothing stored") << "" << SpeechOutput::OwnVoice;
        QTest::newRow("screen reader") << "screenreader" << SpeechOutput::ScreenReader;
        QTest::newRow("own voice") << "voice" << SpeechOutput::OwnVoice;
#else
        QTest::newRow("nothing stored") << "" << SpeechOutput::OwnVoice;
        // Only one output is built here, so the stored reader falls back to the own voice.
        QTest::newRow("screen reader") << "screenreader" << SpeechOutput::OwnVoice;
#endif
    }
    void theWindowSpeaksThroughTheOutputTheSettingsChoose()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        QFETCH(QString, stored);
        QFETCH(SpeechOutput, expected);
        f = std::make_unique<WindowFixture>();
        const SpeechOutputChoice* choice = f->window().findChild<SpeechOutputChoice*>();
        // The fresh workspace has no choice stored, which gives the starting point that the dialog
        // then changes.
        QCOMPARE(choice->output(), SpeechOutput::OwnVoice);

        // As the dialog stores it; the window reads it when the dialog closes.
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speechOutput, stored);
        // Set before the key press, which does not return until the dialog closes; the timer fires
        // in the dialog's own event loop.
        QTimer::singleShot(0, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialog->close();
            }
        });
        QTest::keyClick(f->commandBox(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(choice->output(), expected);
    }

    void theDialogOffersAChoiceOnlyWhereThereIsOne()
    {
        Settings dialog;
        dialog.show();
        auto* outputs = dialog.findChild<QComboBox*>(QStringLiteral("cmbSpeechOutput"));
        QVERIFY(outputs);
#ifdef Q_OS_WIN
        QVERIFY(outputs->isVisible());
        QCOMPARE(outputs->count(), 2);
        QCOMPARE(outputs->currentText(), QStringLiteral("eigene Stimme"));
        // Showing the default must not store it, or a screen reader started later could no longer
        // be chosen by itself.
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, SettingsKey::speechOutput),
                 QString());
        // The reader stands above the voice in the list, and moving to it stores the choice at
        // once, without closing the dialog.
        QTest::keyClick(outputs, Qt::Key_Up);
        QCOMPARE(outputs->currentText(), QStringLiteral("Bildschirmleser"));
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, SettingsKey::speechOutput),
                 QStringLiteral("screenreader"));
        // Showing the dialog again must bring back the stored choice and not the default.
        dialog.hide();
        dialog.show();
        QCOMPARE(outputs->currentText(), QStringLiteral("Bildschirmleser"));
#else
        // The box exists here too but stays hidden, and showing the dialog stores nothing.
        QVERIFY(!outputs->isVisible());
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, SettingsKey::speechOutput),
                 QString());
#endif
    }
};

// The tests open real windows and dialogs, so this main creates a full QApplication.
QTEST_MAIN(SpeechOutputTest)
#include "SpeechOutputTest.moc"
