/*
 * Starts the built launcher in a temporary folder and checks what it does with bin/Vexto there. In
 * the success case a shell script leaves marker files, which the test polls because the client
 * outlives the launcher. The failure cases bypass the shell so that the error stream can be
 * compared byte for byte.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// exitCode stays -1 when the process did not start, ran past five seconds or crashed, so such a
// run matches neither expected code, 0 or 1.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the launcher the way a script reads its output: `out=$(Vexto_Launcher …)` returns
// only when every writer of the pipe is gone, so a client holding the launcher's streams
// would keep it waiting.
Run runLauncher(const QString& workingDirectory)
{
    QProcess shell;
    shell.setWorkingDirectory(workingDirectory);
    // $0 is the launcher path. Both of its streams go into one pipe, so out holds text from
    // either, without trailing newlines.
    shell.start("/bin/sh", {"-c",
                            "out=$(\"$0\" --ignored argument 2>&1); status=$?; "
                            "printf %s \"$out\"; exit $status",
                            QStringLiteral(LAUNCHER_PATH)});
    Run run;
    if (!shell.waitForFinished(5000) || shell.exitStatus() != QProcess::NormalExit) {
        return run;
    }
    run.exitCode = shell.exitCode();
    run.out = shell.readAllStandardOutput();
    run.err = shell.readAllStandardError();
    return run;
}

Run runLauncherDirectly(const QString& workingDirectory)
{
    QProcess launcher;
    launcher.setWorkingDirectory(workingDirectory);
    launcher.start(QStringLiteral(LAUNCHER_PATH), QStringList());
    Run run;
    if (!launcher.waitForFinished(5000) || launcher.exitStatus() != QProcess::NormalExit) {
        return run;
    }
    run.exitCode = launcher.exitCode();
    run.out = launcher.readAllStandardOutput();
    run.err = launcher.readAllStandardError();
    return run;
}

// A missing file reads as empty, which lets callers poll for a file the client has yet to write.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QFile closes on return, so the script is complete before a caller starts it.
bool writeScript(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile script(path);
    return script.open(QIODevice::WriteOnly) && script.write(content) == content.size() &&
           script.setPermissions(permissions);
}

} // namespace

// The launcher is run for real; a stand-in client script records how it was started.
class LauncherTest : public QObject
{
    Q_OBJECT

private slots:
    void startsTheClientFromBinWithoutWaitingOrPassingArgumentsOrStreams()
    {
        QTemporaryDir install;
        QVERIFY(QDir(install.path()).mkdir("bin"));
        // Talks on both streams and stays alive a moment, so a launcher that waited or handed
        // its streams on would be caught.
        QVERIFY(writeScript(install.filePath("bin/Vexto"),
                            "#!/bin/sh\necho \"$# $PWD\" > started\necho Ausgabe\necho Fehler >&2\n"
                            "sleep 2\necho done > finished\n",
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const Run run = runLauncher(install.path());
        // Has to follow the run directly: the script writes this file about two seconds after its
        // start, so finding it here would mean the launcher waited.
        QVERIFY(!QFile::exists(install.filePath("finished")));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
        // The redirection creates the file before echo fills it, so waiting for mere existence
        // could read it empty.
        QTRY_VERIFY_WITH_TIMEOUT(!readAll(install.filePath("started")).isEmpty(), 5000);
        QCOMPARE(readAll(install.filePath("started")).trimmed(),
                 "0 " + QDir(install.path()).canonicalPath().toUtf8());
        // Keeps the temporary folder from being removed under a running client.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.filePath("finished")), 10000);
    }

    void withoutAClientItSaysWhereToStartItAndFails_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QByteArray>("message");
        const QByteArray missing = "Vexto_Launcher: bin/Vexto fehlt; der Launcher muss aus dem "
                                   "Installationsordner gestartet werden.\n";
        // The null client creates no bin folder at all; "folder" and "file" choose what is put at
        // bin/Vexto.
        QTest::newRow("no bin folder") << QString() << missing;
        QTest::newRow("a folder in its place") << "folder" << missing;
        QTest::newRow("not executable")
            << "file" << QByteArray("Vexto_Launcher: bin/Vexto konnte nicht gestartet werden.\n");
    }
    void withoutAClientItSaysWhereToStartItAndFails()
    {
        QFETCH(QString, client);
        QFETCH(QByteArray, message);
        QTemporaryDir elsewhere;
        if (!client.isEmpty()) {
            QVERIFY(QDir(elsewhere.path()).mkpath("bin"));
        }
        if (client == "folder") {
            QVERIFY(QDir(elsewhere.path()).mkpath("bin/Vexto"));
        }
        if (client == "file") {
            QVERIFY(writeScript(elsewhere.filePath("bin/Vexto"), "#!/bin/sh\necho started\n",
                                QFile::ReadOwner | QFile::WriteOwner));
        }

        // Run without the shell, which would merge the streams and strip the newline that ends the
        // expected message.
        const Run run = runLauncherDirectly(elsewhere.path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, message);
    }
};

QTEST_GUILESS_MAIN(LauncherTest)
#include "LauncherTest.moc"
