#include "WindowFixture.h"
#include "Wine.h"

#include "accessibility/SapiVoiceEngine.h"
#include "accessibility/SpeechQueue.h"
#include "accessibility/UiaNotificationEngine.h"
#include "accessibility/WindowsSpeech.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

struct Raised
{
    IRawElementProviderSimple* provider;
    int kind;
    int processing;
    QString text;
    QString activityId;
};
QVector<Raised> raised;

QString fromBstr(BSTR text)
{
    return QString::fromWCharArray(text, int(SysStringLen(text)));
}

// Takes the place of UiaRaiseNotificationEvent, with its signature.
HRESULT WINAPI recordNotification(IRawElementProviderSimple* provider, int kind, int processing,
                                  BSTR text, BSTR activityId)
{
    raised.append({provider, kind, processing, fromBstr(text), fromBstr(activityId)});
    return S_OK;
}

} // namespace

// The speech engines on Windows' own interfaces and a real window. The screen reader's engine
// raises through a function of UiaRaiseNotificationEvent's signature, since Wine 8 has none;
// that NVDA, JAWS and Narrator speak the notification only a real Windows shows.
class WindowsSpeechTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { WindowFixture::freshWorkspace(); }

    void theScreenReaderGetsEachLineFromTheWindowsOwnProvider()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        raised.clear();
        std::unique_ptr<SpeechEngine> engine =
            makeUiaNotificationEngine(&window, &recordNotification);
        QVERIFY(engine);
        SpeechQueue queue;
        queue.setEngine(std::move(engine));
        queue.setEnabled(true);

        queue.addText(QStringLiteral("Ein Drache 🐉 fliegt vorbei.\r\nÄrger im Süden.\r\n"));
        QTRY_COMPARE(raised.size(), 2);
        QCOMPARE(raised[0].text, QStringLiteral("Ein Drache 🐉 fliegt vorbei."));
        QCOMPARE(raised[1].text, QStringLiteral("Ärger im Süden."));
        for (const Raised& notification : raised) {
            QVERIFY(notification.provider);
            QCOMPARE(notification.provider, raised[0].provider);
            QCOMPARE(notification.kind, 4);       // NotificationKind_Other
            QCOMPARE(notification.processing, 2); // NotificationProcessing_All
            QCOMPARE(notification.activityId, QStringLiteral("Vexto.Vorlesen"));
        }
    }

    // Windows 10 from version 1709 on has the call; Windows before and Wine 8 do not.
    void theSystemsNotificationsAreUsedWhereTheyExist()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const bool exists = systemUiaRaiseNotificationEvent() != nullptr;
        QCOMPARE(bool(makeUiaNotificationEngine(&window)), exists);
        if (!exists) {
            QVERIFY2(runningUnderWine(), "Windows without UI Automation's notifications");
        }
    }

    // Wine's voice is a stub that refuses even to be silenced: it makes no engine there.
    void theOwnVoiceSpeaksWhereSapiCan()
    {
        std::unique_ptr<SpeechEngine> engine = makeSapiVoiceEngine();
        if (!engine) {
            QVERIFY2(runningUnderWine(), "Windows without a SAPI voice");
            return;
        }
        QSignalSpy finished(engine.get(), &SpeechEngine::finished);
        engine->say(QStringLiteral("Vorlesen an"));
        QVERIFY(finished.wait(30000));
    }

    // With every engine real: under Wine neither can speak, and the window says so.
    void theWindowSaysWhetherItCanSpeak()
    {
        if (!WindowFixture::newsStaysLocal()) {
            QSKIP("the news request would leave this machine: run it with ctest");
        }
        // With nothing stored and no screen reader running, the voice first, then the reader.
        const bool canSpeak = makeSapiVoiceEngine() || systemUiaRaiseNotificationEvent();
        WindowFixture f;
        QTest::keyClick(f.commandBox(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.window().statusBar()->currentMessage(),
                 canSpeak ? QStringLiteral("Vorlesen an")
                          : QStringLiteral("Keine Sprachausgabe vorhanden, Vorlesen bleibt aus"));
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, SettingsKey::speech),
                 canSpeak ? QStringLiteral("1") : QStringLiteral("0"));
    }
};

// Qt's Windows platform, not the offscreen one the other suites use: the engines need native
// windows.
int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "windows");
    QApplication app(argc, argv);
    WindowsSpeechTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowsSpeechTest.moc"
