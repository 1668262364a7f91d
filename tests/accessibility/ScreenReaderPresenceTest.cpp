#include "RecordingSpeechEngine.h"
#include "WindowFixture.h"

#include "accessibility/ScreenReaderPresence.h"
#include "settings/SettingsFile.h"

#include <QAccessible>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>
#include <QTextBrowser>

// Whether a screen reader listens comes from the accessibility bus, not from Qt's accessibility
// being on: run on a display with the bus, where that is on and no screen reader runs until the
// test says one does, as Orca does when it starts.
class ScreenReaderPresenceTest : public QObject
{
    Q_OBJECT

    static bool setScreenReaderEnabled(bool on)
    {
        QDBusMessage set = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
            << QVariant::fromValue(QDBusVariant(on));
        return QDBusConnection::sessionBus().call(set).type() == QDBusMessage::ReplyMessage;
    }

private slots:
    void initTestCase()
    {
        QAccessible::queryAccessibleInterface(qApp);
        if (!QTest::qWaitFor([] { return QAccessible::isActive(); })) {
            QSKIP("no accessibility bridge: run on a display with the accessibility bus");
        }
    }
    void init()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        QVERIFY(setScreenReaderEnabled(false));
    }
    void cleanup() { setScreenReaderEnabled(false); }

    void itFollowsTheBusWhileItRuns()
    {
        ScreenReaderPresence presence;
        QVERIFY(QAccessible::isActive());
        QTest::qWait(200);
        QVERIFY(!presence.isListening());
        QVERIFY(setScreenReaderEnabled(true));
        QTRY_VERIFY(presence.isListening());
        ScreenReaderPresence later;
        QTRY_VERIFY(later.isListening());
        QVERIFY(setScreenReaderEnabled(false));
        QTRY_VERIFY(!presence.isListening());
    }

    // With the bridge on but no screen reader, Vorlesen says the line the caret goes to; with
    // one it leaves that to the screen reader.
    void readingModeSpeaksUnlessAScreenReaderListens()
    {
        WindowFixture::freshWorkspace();
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speech,
                                    QStringLiteral("1"));
        WindowFixture f;
        RecordingSpeechEngine* engine = recordSpeechOf(f.window());
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QTRY_VERIFY(f.consoleText().contains(QLatin1String("News")));
        f.window().addText("\nDer Wirt nickt.\nEin Ork greift an.\n", 36);
        engine->finishAll();
        engine->spoken.clear();

        QTest::keyClick(f.commandBox(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(f.console(), Qt::Key_Up);
        QCOMPARE(engine->spoken, (QStringList{"Ein Ork greift an.", "Der Wirt nickt."}));
        QTest::keyClick(f.console(), Qt::Key_Escape);

        QVERIFY(setScreenReaderEnabled(true));
        QTest::qWait(200);
        engine->spoken.clear();
        QTest::keyClick(f.commandBox(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(f.console(), Qt::Key_Up);
        QVERIFY(f.console()->hasFocus());
        QCOMPARE(engine->spoken, QStringList());
    }
};

QTEST_MAIN(ScreenReaderPresenceTest)
#include "ScreenReaderPresenceTest.moc"
