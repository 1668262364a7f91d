/*
 * Starts a copy of the client program as a process of its own and checks which files it leaves
 * where, then runs the main window inside the test's own event loop to check that both ways of
 * closing it end the loop. The process is ended and waited for before its settings are read; the
 * window is made only after the settings file has been removed and filled with defaults. Nothing
 * here runs unless the news address is a loopback one.
 */
#include "info/NewsFeed.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsModel.h"
#include "window/Vexto.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// Windows starts only programs named .exe. Its terminate() asks the program's windows to
// close, and the offscreen client has none: there it is ended outright, as SIGTERM ends it here.
#ifdef Q_OS_WIN
const QString clientFileName = QStringLiteral("Vexto.exe");
void endClient(QProcess& process)
{
    process.kill();
}
#else
const QString clientFileName = QStringLiteral("Vexto");
void endClient(QProcess& process)
{
    process.terminate();
}
#endif

} // namespace

// The client program started for real from an installation folder, and the ways out of the
// event loop.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QHostAddress(NewsFeed::address().host()).isLoopback()) {
            QSKIP("the news request would leave this machine: run it with ctest or "
                  "VEXTO_NEWS_HOST=127.0.0.1:1");
        }
    }

    void theClientMakesItsSettingsBesideItselfAndAPrivateLogFolderWhereItWasStarted()
    {
        // The program goes into bin of one folder and is started in another, so a path taken from
        // the program's place and one taken from the working directory lead to different files.
        QTemporaryDir install;
        QVERIFY(QDir(install.path()).mkpath("bin"));
        const QString client = install.filePath(QStringLiteral("bin/") + clientFileName);
        QVERIFY(QFile::copy(QStringLiteral(CLIENT_PATH), client));
        QTemporaryDir elsewhere;

        QProcess process;
        process.setWorkingDirectory(elsewhere.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(client, QStringList());
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.filePath("bin/Vexto.td")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QDir(elsewhere.filePath("logs")).exists(), 10000);
        // Both paths may exist although the client is about to exit; the pause lets such an early
        // exit show before the state is checked.
        QTest::qWait(200);
        QVERIFY(process.state() == QProcess::Running);
        endClient(process);
        QVERIFY(process.waitForFinished(5000));

        QSettings written(install.filePath("bin/Vexto.td"), QSettings::IniFormat);
        QCOMPARE(written.allKeys().size(), 30);
        QVERIFY(!QDir(install.filePath("logs")).exists());
        QVERIFY(!QFile::exists(elsewhere.filePath("Vexto.td")));
#ifndef Q_OS_WIN
        struct stat logs;
        QCOMPARE(stat(QFile::encodeName(elsewhere.filePath("logs")).constData(), &logs), 0);
        // The mask also covers the set-user-ID, set-group-ID and sticky bits, so just the owner's
        // read, write and search permissions may be set.
        QCOMPARE(logs.st_mode & 07777, mode_t(0700));
#endif
    }

    void beendenAndClosingTheFrameBothEndTheLoopWithZero_data()
    {
        QTest::addColumn<bool>("viaButton");
        QTest::newRow("Beenden") << true;
        QTest::newRow("window frame") << false;
    }
    void beendenAndClosingTheFrameBothEndTheLoopWithZero()
    {
        QFETCH(bool, viaButton);
        QFile::remove(settingsFilePath());
        SettingsModel::fillInDefaults();
        auto* window = new Vexto();
        window->show();
        // The click or close has to come from inside exec(): the loop must already run for the
        // last window's closing to end it.
        QTimer::singleShot(50, window, [window, viaButton] {
            if (viaButton) {
                window->findChild<QPushButton*>("btnClose")->click();
            } else {
                window->close();
            }
        });
        QCOMPARE(QApplication::exec(), 0);
        delete window;
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
