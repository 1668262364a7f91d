/*
 * Runs the built launcher in temporary folders, once with a script as bin/Vexto and once with
 * nothing there, and checks its exit code. The script's marker files show when the client started,
 * with which arguments and folder, and when it ended.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The launcher is run for real; a stand-in client script records how it was started.
class LauncherTest : public QObject
{
    Q_OBJECT

private:
    // Gives the launcher's exit code, -1 if it did not start or finish within five seconds, and -2
    // if it crashed, so neither failure can pass for the expected 0.
    static int runLauncher(const QString& workingDirectory)
    {
        QProcess launcher;
        launcher.setWorkingDirectory(workingDirectory);
        launcher.start(QStringLiteral(LAUNCHER_PATH), {"--ignored", "argument"});
        if (!launcher.waitForFinished(5000))
            return -1;
        return launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -2;
    }
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void startsTheClientFromBinWithoutWaitingOrPassingArguments()
    {
        QTemporaryDir install;
        QVERIFY(QDir(install.path()).mkdir("bin"));
        const QString client = install.filePath("bin/Vexto");
        QFile script(client);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Stays alive a moment, so a launcher that waited would be caught.
        script.write("#!/bin/sh\necho \"$# $PWD\" > started\nsleep 2\necho done > finished\n");
        // Flushes the text to disk before the launcher runs the script.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QCOMPARE(runLauncher(install.path()), 0);
        QVERIFY(!QFile::exists(install.filePath("finished")));
        QTRY_VERIFY_WITH_TIMEOUT(!readAll(install.filePath("started")).isEmpty(), 5000);
        QCOMPARE(readAll(install.filePath("started")).trimmed(),
                 "0 " + QDir(install.path()).canonicalPath().toUtf8());
        // Waits for the script to end before the temporary folder is removed.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.filePath("finished")), 10000);
    }

    void returnsZeroWhereThereIsNoClient()
    {
        QTemporaryDir elsewhere;
        QCOMPARE(runLauncher(elsewhere.path()), 0);
    }
};

QTEST_GUILESS_MAIN(LauncherTest)
#include "tst_launcher.moc"
