/*
 * Runs the real window against a broken log folder or settings file and checks what the player is
 * told, what lands on disk and what stays usable. Before each test the log folder is cleared and
 * the settings file made fresh; the test then puts its fault in place, mostly before the window
 * exists, and drives the window and its test server through a fixture. Write faults come from a
 * scoped lock on a path, which must outlive the steps that are meant to fail and be gone before
 * the path is used again. Where a path cannot be locked, the test is skipped.
 */
#include "WindowFixture.h"

#include "BuildConfig.h"
#include "SuperUser.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsModel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Taken from the working directory at the time of the call, so the tests and the window must agree
// on that directory.
QString logFolder()
{
    return QDir::currentPath() + "/logs";
}

// A file that is missing or cannot be opened gives the same empty array as an empty one; callers
// that care check for existence separately.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// The same seed gives the same bytes on each run, so a failure with garbage content can be
// repeated. bounded(256) yields 0 to 255, which covers every byte value.
QByteArray randomBytes(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    QByteArray data(count, '\0');
    for (char& c : data) {
        c = static_cast<char>(random.bounded(256));
    }
    return data;
}

// A file or folder the test process cannot write. Root ignores permission bits, so for root the
// file is made immutable; the attribute is taken away again in every case.
class UnwritableFile
{
public:
    // The constructor only tries: the caller must ask isLocked() and skip the test if the attempt
    // failed, or it would pass or fail for the wrong reason.
    explicit UnwritableFile(const QString& path) : path(path)
    {
        if (isSuperUser()) {
            locked = QProcess::execute("chattr", {"+i", path}) == 0;
        } else {
            // On POSIX this leaves a file with 0400 and a folder with 0500.
            locked = QFile::setPermissions(path, QFile::ReadOwner | folderBits());
        }
        // Windows takes a folder's read-only attribute for a mark, not a lock.
        if (locked && QFileInfo(path).isDir()) {
            // The probe shows whether the lock really holds. If a file can still be created in the
            // folder, it is removed and the lock taken back, so that isLocked() returns false.
            QFile probe(path + "/probe");
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                unlock();
            }
        }
    }
    ~UnwritableFile() { unlock(); }
    bool isLocked() const { return locked; }

private:
    void unlock()
    {
        // Makes a second call harmless: after a failed lock or an unlock by the probe, the
        // destructor must not touch the path again.
        if (!locked) {
            return;
        }
        if (isSuperUser()) {
            QProcess::execute("chattr", {"-i", path});
        } else {
            // The earlier permissions are not remembered. The owner gets read and write back, on
            // POSIX 0600 for a file and 0700 for a folder.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | folderBits());
        }
        locked = false;
    }
    // A folder keeps the right to be entered.
    QFile::Permissions folderBits() const
    {
        return QFileInfo(path).isDir() ? QFile::ExeOwner : QFile::Permissions();
    }

    QString path;
    bool locked = false;
};

} // namespace

// The client's files going wrong under it: a log folder that is not there or not a folder, and
// a settings file that is garbage, empty, cut off or cannot be written.
class FileFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips all tests of the class, so no window is opened at all.
        if (!WindowFixture::newsStaysLocal()) {
            QSKIP("the news request would leave this machine: run it with ctest or "
                  "VEXTO_NEWS_HOST=127.0.0.1:1");
        }
    }
    void init()
    {
        // The path may be a plain file left by the "file" case or a folder with logs. Each of the
        // two calls clears one kind and does nothing to the other.
        QFile::remove(logFolder());
        QDir(logFolder()).removeRecursively();
        WindowFixture::freshSettingsFile();
    }
    void cleanup()
    {
        // Runs after a failed or skipped test too. The test's locals are gone by then, so a lock
        // on the folder is already released and the removal can succeed.
        QFile::remove(logFolder());
        QDir(logFolder()).removeRecursively();
    }

    void anUnwritableLogFolderIsNamedOnceAndTriedAgainUntilItIsBack_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        const QString folder = QDir::toNativeSeparators(logFolder());
        QTest::newRow("folder missing") << "missing"
                                        << "den Ordner " + folder + " gibt es nicht";
        QTest::newRow("a file in its place") << "file" << folder + " ist eine Datei, kein Ordner";
        QTest::newRow("a folder without write rights")
            << "read-only"
            << "im Ordner " + folder + " darf Vexto nicht schreiben";
    }
    void anUnwritableLogFolderIsNamedOnceAndTriedAgainUntilItIsBack()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        // Removed only now that the window is up, so the obstacle is there when logging is
        // switched on below.
        QVERIFY(QDir(logFolder()).removeRecursively());
        const QByteArray content = "kein Ordner";
        if (obstacle == "file") {
            QVERIFY(writeFile(logFolder(), content));
        }
        // A pointer, because the lock has to go in the middle of the test; if a check fails
        // earlier, leaving the function still releases it.
        std::unique_ptr<UnwritableFile> lock;
        if (obstacle == "read-only") {
            QVERIFY(QDir().mkpath(logFolder()));
            lock = std::make_unique<UnwritableFile>(logFolder());
            if (!lock->isLocked()) {
                QSKIP(
                    "the folder cannot be made unwritable here (root without chattr, or Windows)");
            }
        }

        f.checkBox("cbLog")->setChecked(true);
        QVERIFY(f.connectToServer());
        f.server.send("Hallo\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("Hallo\n"));
        // The second text for the log after "Hallo". With two failed attempts, the count of one
        // message below means something.
        f.enterCommand("schau");
        QVERIFY(f.server.waitForReceived("schau\r\n"));
        QVERIFY(f.checkBox("cbLog")->isChecked());
        if (obstacle == "file") {
            QCOMPARE(fileContent(logFolder()), content);
        } else if (obstacle == "missing") {
            QVERIFY(!QFile::exists(logFolder()));
        } else {
            QVERIFY(QDir(logFolder()).entryList(QDir::Files).isEmpty());
            // The folder must be writable again before the second half expects a log in it.
            lock.reset();
        }
        // Once, with the file and the reason, however many writes failed.
        const QRegularExpression said(
            QRegularExpression::escape("\n<Vexto> Das Log " +
                                       QDir::toNativeSeparators(logFolder() + "/")) +
            "\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}\\.log" +
            QRegularExpression::escape(" lässt sich nicht schreiben: " + reason +
                                       ". \"Log\" bleibt an und versucht es mit jedem neuen "
                                       "Text wieder.\n"));
        // The first count pins the whole message, the second only its core, so a repeat with
        // another file name or reason would be noticed too.
        QCOMPARE(f.consoleText().count(said), 1);
        QCOMPARE(f.consoleText().count("lässt sich nicht schreiben"), 1);

        // Clears the file of the "file" case, which would block mkpath(). In the read-only case
        // the folder still exists, and mkpath() accepts that.
        QFile::remove(logFolder());
        QVERIFY(QDir().mkpath(logFolder()));
        f.server.send("danach\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("danach\n"));
        f.enterCommand("weiter");
        QVERIFY(f.server.waitForReceived("weiter\r\n"));
        const QStringList logs = QDir(logFolder()).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        // "Hallo" and "schau" are not made up for later: the log starts with the first text after
        // the folder is back.
        QCOMPARE(fileContent(logFolder() + "/" + logs.first()), QByteArray("danach\nweiter\n"));
    }

    void aSessionLogIsTheOwnersOnlyWhateverTheUmask()
    {
#ifdef Q_OS_WIN
        QSKIP("file modes and the umask are POSIX; a log on Windows takes its folder's rights");
#else
        // With a umask of 0 nothing is masked out: a file created with 0666 would keep 0666. The
        // 0600 expected below must therefore come from the client itself.
        const mode_t previous = umask(0);
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        f.checkBox("cbLog")->setChecked(true);
        QVERIFY(f.connectToServer());
        f.server.send("[Ruf] Ilse: das bleibt unter uns\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("unter uns\n"));
        umask(previous);

        const QStringList logs = QDir(logFolder()).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        struct stat log;
        QCOMPARE(stat(QFile::encodeName(logFolder() + "/" + logs.first()).constData(), &log), 0);
        // The mask drops the file type from st_mode and keeps the permission bits with setuid,
        // setgid and sticky.
        QCOMPARE(log.st_mode & 07777, mode_t(0600));
#endif
    }

    void aBrokenSettingsFileIsRebuiltWithTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::newRow("garbage") << randomBytes(4711, 4096) << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        // The complete line mode=3 must survive, hence the expected 3, while the torn "addr" has
        // no value and the address falls back to its default.
        QTest::newRow("cut off in a line") << QByteArray("[User]\nmode=3\naddr") << 3;
    }
    void aBrokenSettingsFileIsRebuiltWithTheDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QVERIFY(writeFile(settingsFilePath(), content));
        // Called before the window is built, so the window already reads the repaired settings.
        SettingsModel::fillInDefaults();
        {
            WindowFixture f;
            QCOMPARE(f.address()->text(), QString::fromUtf8(BuildConfig::gameHost));
            QCOMPARE(f.port()->value(), 4712);
            QVERIFY(f.checkBox("cbTLS")->isChecked());
            QVERIFY(!f.checkBox("cbAutologin")->isChecked());
            QCOMPARE(f.child<QPushButton>("btn2")->text(), QString("F2: Ausrüstung"));
            QVERIFY(f.child<QPushButton>("btn10")->isVisible());
        }

        QSettings file(settingsFilePath(), QSettings::IniFormat);
        file.setIniCodec("UTF-8");
        QCOMPARE(file.status(), QSettings::NoError);
        file.beginGroup(SettingsKey::userGroup);
        QStringList userKeys = file.childKeys();
        // Sorted so that the comparison does not hang on the order in which the keys are returned.
        userKeys.sort();
        QCOMPARE(userKeys, (QStringList{"address", "autologin", "key", "login", "mode", "pass",
                                        "port", "speech", "tls"}));
        QCOMPARE(file.value(SettingsKey::mode).toInt(), mode);
        // The key is not a fixed default, so only its form is checked: 32 lowercase hex digits.
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$")
                    .match(file.value(SettingsKey::key).toString())
                    .hasMatch());
        file.endGroup();
        file.beginGroup(SettingsKey::buttonsGroup);
        // A text and a command for each of ten buttons, plus the visibility entry: 2 * 10 + 1 =
        // 21. A stray key would break the count, a missing one also the loop.
        QCOMPARE(file.childKeys().size(), 21);
        for (int n = 1; n <= SettingsKey::buttonCount; ++n) {
            QVERIFY(file.contains(SettingsKey::buttonText(n)));
            QVERIFY(file.contains(SettingsKey::buttonCmd(n)));
        }
        QCOMPARE(file.value(SettingsKey::buttonText(1)).toString(), QString("Inventar"));
        QCOMPARE(file.value(SettingsKey::buttonsVisible).toString(), QString("1"));
    }

    void anUnwritableSettingsFileKeepsEveryStoredValue()
    {
        WindowFixture::writeSetting(SettingsKey::userGroup, "address", "mud.beispiel.de");
        WindowFixture::writeSetting(SettingsKey::buttonsGroup, "button1text", "Tasche");
        // Taken after both values are stored and before the lock, so it is the exact state that
        // must survive.
        const QByteArray before = fileContent(settingsFilePath());
        UnwritableFile lock(settingsFilePath());
        if (!lock.isLocked()) {
            QSKIP("the settings file cannot be made unwritable here (root without chattr)");
        }

        SettingsModel::fillInDefaults();
        {
            WindowFixture f;
            QCOMPARE(f.address()->text(), QString("mud.beispiel.de"));
            QCOMPARE(f.child<QPushButton>("btn1")->text(), QString("F1: Tasche"));
            // Every edit tries to write at once and fails without a word.
            WindowFixture::typeText(f.address(), "x");
            f.port()->setValue(4000);
            f.checkBox("cbAutologin")->setChecked(true);
            QVERIFY(f.connectToServer());
            f.server.send("Hallo\r\n");
            QTRY_VERIFY(f.consoleText().endsWith("Hallo\n"));
        }
        // Compared byte for byte after the window is destroyed, so defaults filled in, edits and
        // anything written on closing would all show.
        QCOMPARE(fileContent(settingsFilePath()), before);
    }

    // As in Program Files: no settings file can be made beside the executable.
    void aReadOnlyInstallationFolderStartsWithTheDefaultsAndSaysSoOnce()
    {
        // Has to come before the lock, since a file cannot be deleted from a folder without write
        // rights.
        QFile::remove(settingsFilePath());
        UnwritableFile lock(QCoreApplication::applicationDirPath());
        if (!lock.isLocked()) {
            QSKIP("the folder cannot be made unwritable here (root without chattr, or Windows)");
        }
        SettingsModel::fillInDefaults();
        QVERIFY(!QFile::exists(settingsFilePath()));
        // Declared after the lock and so destroyed before it: the folder stays unwritable until
        // the window has closed.
        WindowFixture f;
        QCOMPARE(f.address()->text(), QString::fromUtf8(BuildConfig::gameHost));
        QCOMPARE(f.port()->value(), 4712);
        // TLS stays on: an unticked box would count as the player's choice of plain text.
        QVERIFY(f.checkBox("cbTLS")->isChecked());
        QVERIFY(!f.checkBox("cbAutologin")->isChecked());
        // The first and the tenth button stand for the row.
        for (int n : {1, 10}) {
            auto* button = f.child<QPushButton>(qPrintable(QString("btn%1").arg(n)));
            QVERIFY(button->isVisible());
            QCOMPARE(button->text(), n == 1 ? QString("F1: Inventar") : "F10: freier Button 5");
        }
        const QString said =
            "\n<Vexto> Die Einstellungen lassen sich im Ordner " +
            QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
            " nicht speichern, Vexto.td ist dort nicht beschreibbar. Was du änderst, gilt nur "
            "bis zum Beenden. Abhilfe: Vexto in einen Ordner kopieren, in dem du schreiben "
            "darfst (etwa unter Dokumente), oder dem Ordner Schreibrechte geben.\n";
        QCOMPARE(f.consoleText().count(said), 1);

        // What the player changes holds for the session, for every window.
        f.port()->setValue(4000);
        // The value is readable although no file exists, as the last check confirms, so it is held
        // in memory. The failed save must not bring the message a second time.
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "port"), QString("4000"));
        QCOMPARE(f.consoleText().count("lassen sich im Ordner"), 1);
        QVERIFY(!QFile::exists(settingsFilePath()));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included at the end,
// after the definition.
QTEST_MAIN(FileFaultsTest)
#include "FileFaultsTest.moc"
