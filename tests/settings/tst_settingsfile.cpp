/*
 * Checks the settings file that initSettingsFile writes: its groups, defaults, encoding,
 * installation key and POSIX access rights. A test usually runs initSettingsFile, changes the file
 * through write or chmod, runs it again and compares what was repaired with what was kept. The
 * helpers open a new QSettings object per call, so a test holds no settings state between its
 * steps unless it keeps such an object itself. The file on disk is shared by the tests and is
 * removed before each one.
 */
#include "settings/SettingsFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <memory>

#include <sys/stat.h>

// The settings file lies beside this test's executable, in a folder of its own.
class SettingsFileTest : public QObject
{
    Q_OBJECT

private:
    // The group stays open because the object ends with the function. An absent key gives the same
    // empty string as an empty value.
    static QString valueOf(const char* group, const QString& key)
    {
        std::unique_ptr<QSettings> settings(openSettingsFile());
        settings->beginGroup(QLatin1String(group));
        return settings->value(key).toString();
    }
    // Leaving the function destroys the QSettings object and thereby saves the value, so a
    // following initSettingsFile or stat sees the changed file.
    static void write(const char* group, const QString& key, const QString& value)
    {
        std::unique_ptr<QSettings> settings(openSettingsFile());
        settings->beginGroup(QLatin1String(group));
        settings->setValue(key, value);
    }
    // Only the low twelve bits are kept, without the file type, so the result can be compared with
    // octal literals such as 0600. If stat fails, -1 matches none of them.
    static int modeOf(const QByteArray& path)
    {
        struct stat status;
        return ::stat(path.constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }
    // Bypasses QSettings, which would decode the text and hide how it is stored.
    static QByteArray fileContent()
    {
        QFile file(settingsFilePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    // Runs before each test function and each data row, so every one of them begins with no file,
    // whatever the previous one left behind.
    void init() { QFile::remove(settingsFilePath()); }

    void aFreshFileGetsAllKeysInTheirGroups()
    {
        initSettingsFile();
        std::unique_ptr<QSettings> settings(openSettingsFile());
        settings->beginGroup(QLatin1String(SettingsKey::userGroup));
        QCOMPARE(settings->childKeys().size(), 8);
        // Back to the top level: beginGroup nests, and childGroups below must list the groups of
        // the whole file.
        settings->endGroup();
        settings->beginGroup(QLatin1String(SettingsKey::buttonsGroup));
        // Two keys for each of ten buttons and one for buttons_vis: 10 * 2 + 1 = 21.
        QCOMPARE(settings->childKeys().size(), 21);
        settings->endGroup();
        QCOMPARE(settings->childGroups(), (QStringList{"Buttons", "User"}));
    }

    // Qt Test runs this first and then calls the test of the same name once per row. Values are
    // streamed in the order of the columns. There is no row for address or key: other tests check
    // that the first isn't empty after a refill and that the second has the right form.
    void aFreshFileHoldsTheDefaults_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QString user = SettingsKey::userGroup;
        const QString buttons = SettingsKey::buttonsGroup;
        QTest::newRow("mode") << user << "mode"
                              << "0";
        QTest::newRow("port") << user << "port"
                              << "4712";
        QTest::newRow("tls") << user << "tls"
                             << "1";
        QTest::newRow("autologin") << user << "autologin"
                                   << "0";
        QTest::newRow("login") << user << "login"
                               << "";
        QTest::newRow("pass") << user << "pass"
                              << "";
        QTest::newRow("button1") << buttons << "button1text"
                                 << "Inventar";
        QTest::newRow("button1cmd") << buttons << "button1cmd"
                                    << "i";
        QTest::newRow("button2 umlaut") << buttons << "button2text"
                                        << "Ausrüstung";
        QTest::newRow("button2cmd") << buttons << "button2cmd"
                                    << "ausruestung";
        QTest::newRow("button3cmd") << buttons << "button3cmd"
                                    << "info";
        QTest::newRow("button4") << buttons << "button4text"
                                 << "Quests";
        QTest::newRow("button4cmd") << buttons << "button4cmd"
                                    << "liste";
        QTest::newRow("button5cmd") << buttons << "button5cmd"
                                    << "fertigkeiten";
        QTest::newRow("button6") << buttons << "button6text"
                                 << "freier Button 1";
        QTest::newRow("button10") << buttons << "button10text"
                                  << "freier Button 5";
        QTest::newRow("button10cmd") << buttons << "button10cmd"
                                     << "";
        QTest::newRow("visible") << buttons << "buttons_vis"
                                 << "1";
    }
    void aFreshFileHoldsTheDefaults()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        initSettingsFile();
        // The temporary QByteArray lives until the end of the full expression, so the pointer
        // stays valid while valueOf runs.
        QCOMPARE(valueOf(group.toLatin1().constData(), key), expected);
    }

    void umlautsAreStoredAsUtf8()
    {
        initSettingsFile();
        // Looks for the raw bytes C3 BC, the UTF-8 form of the umlaut; a Latin-1 file would hold
        // the single byte FC and fail.
        QVERIFY(fileContent().contains("button2text=Ausr\xc3\xbcstung"));
    }

    void theInstallationKeyIs32LowerCaseHexDigitsAndKept()
    {
        initSettingsFile();
        const QString key = valueOf(SettingsKey::userGroup, SettingsKey::key);
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch());
        // The whole file is compared, not just the key, so a second run may not reorder or rewrite
        // other entries either.
        const QByteArray before = fileContent();
        initSettingsFile();
        QCOMPARE(fileContent(), before);
        QFile::remove(settingsFilePath());
        initSettingsFile();
        // With the file gone the old key can't be recovered, and the new one must differ from it.
        QVERIFY(valueOf(SettingsKey::userGroup, SettingsKey::key) != key);
    }

    // Sets up three cases before the second run: empty values with a non-empty default, which come
    // back; an empty login, whose default is empty too; and values that aren't empty, which must
    // stay even if they are a lone space or differ from the default.
    void emptyValuesAreRefilledButNothingIsTrimmed()
    {
        initSettingsFile();
        write(SettingsKey::buttonsGroup, "button1text", "");
        write(SettingsKey::buttonsGroup, "button3cmd", "");
        write(SettingsKey::buttonsGroup, "button2text", " ");
        write(SettingsKey::userGroup, "address", "");
        write(SettingsKey::userGroup, "login", "");
        write(SettingsKey::userGroup, "mode", "2");
        initSettingsFile();
        QCOMPARE(valueOf(SettingsKey::buttonsGroup, "button1text"), QString("Inventar"));
        QCOMPARE(valueOf(SettingsKey::buttonsGroup, "button3cmd"), QString("info"));
        QCOMPARE(valueOf(SettingsKey::buttonsGroup, "button2text"), QString(" "));
        // Only checks that something was filled in, without tying the test to a particular host.
        QVERIFY(!valueOf(SettingsKey::userGroup, "address").isEmpty());
        // QString treats null and empty as equal, so this holds for a stored empty string.
        QCOMPARE(valueOf(SettingsKey::userGroup, "login"), QString());
        QCOMPARE(valueOf(SettingsKey::userGroup, "mode"), QString("2"));
    }

    void groupAndOtherRightsAreTakenAwayAndNoneAdded_data()
    {
        QTest::addColumn<int>("before"); // -1: no file yet
        QTest::addColumn<int>("after");
        // A new file must be private from the start. For the other rows the result is before &
        // 0700: 0660 gives 0600, 0444 gives 0400, and no owner bit is added.
        QTest::newRow("no file yet") << -1 << 0600;
        QTest::newRow("private already") << 0600 << 0600;
        QTest::newRow("readable by all") << 0644 << 0600;
        QTest::newRow("writable by the group") << 0660 << 0600;
        QTest::newRow("open to all") << 0777 << 0700;
        QTest::newRow("read-only for its owner") << 0400 << 0400;
        QTest::newRow("read-only for all") << 0444 << 0400;
    }
    void groupAndOtherRightsAreTakenAwayAndNoneAdded()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        const QByteArray path = QFile::encodeName(settingsFilePath());
        // -1 means that initSettingsFile has to create the file itself; otherwise a complete file
        // is made first and then given the rights of the row.
        if (before >= 0) {
            initSettingsFile();
            // chmod sets the mode exactly, unaffected by the umask, so the starting point is the
            // same on each machine.
            QCOMPARE(::chmod(path.constData(), mode_t(before)), 0);
        }
        initSettingsFile();
        QCOMPARE(modeOf(path), after);
        // Rewritten by the settings facility, a private file stays private.
        if (after & 0200) {
            write(SettingsKey::userGroup, "pass", "x");
            QCOMPARE(modeOf(path), after);
        }
        ::chmod(path.constData(), 0600);
    }

    // Both objects exist before the write and neither is synced or reopened. The test therefore
    // depends on QSettings sharing its data between objects for the same file in one process, and
    // creating the reader later would prove less.
    void settingsObjectsSeeEachOthersWritesAtOnce()
    {
        initSettingsFile();
        std::unique_ptr<QSettings> reader(openSettingsFile());
        std::unique_ptr<QSettings> writer(openSettingsFile());
        writer->beginGroup("Buttons");
        writer->setValue("button7cmd", "sag hallo");
        writer->endGroup();
        reader->beginGroup("Buttons");
        QCOMPARE(reader->value("button7cmd").toString(), QString("sag hallo"));
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
