/*
 * Checks what SettingsModel::fillInDefaults makes of the settings file: which keys and values it
 * writes, in which encoding, and on POSIX systems with which file rights. The file is removed
 * before every test function and data row, so each begins with none. A test then calls
 * fillInDefaults and looks at the result from outside the model, through a new QSettings object,
 * the raw bytes or stat. Several tests change the file and call fillInDefaults again to see what
 * it repairs and what it leaves alone.
 */
#include "SettingsFileFixture.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsModel.h"

#include "BuildConfig.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

// The settings file lies beside this test's executable, in a folder of its own.
class SettingsFileTest : public QObject
{
    Q_OBJECT

private:
    // A key that is absent gives an empty string just like a key stored empty, so a test that has
    // to tell them apart must ask contains().
    static QString valueOf(const char* group, const QString& key)
    {
        std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
        settings->beginGroup(QLatin1String(group));
        return settings->value(key).toString();
    }
    static void write(const char* group, const QString& key, const QString& value)
    {
        // Deleting the QSettings object at the end of the function writes the change to disk, so a
        // following fillInDefaults finds it.
        std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
        settings->beginGroup(QLatin1String(group));
        settings->setValue(key, value);
    }
#ifndef Q_OS_WIN
    static int modeOf(const QByteArray& path)
    {
        struct stat status;
        // The mask keeps the permission bits and drops the file type that st_mode also holds. -1
        // cannot be confused with rights, so a missing file fails the comparison.
        return ::stat(path.constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }
#endif
    static QByteArray fileContent()
    {
        QFile file(settingsFilePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    void init()
    {
        QFile::remove(settingsFilePath());
    }

    void aFreshFileGetsAllKeysInTheirGroups()
    {
        SettingsModel::fillInDefaults();
        std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
        settings->beginGroup(QLatin1String(SettingsKey::userGroup));
        // Nine keys: mode, address, port, tls, autologin, login, pass, key and speech. A new
        // default has to be counted here and listed in the table below.
        QCOMPARE(settings->childKeys().size(), 9);
        settings->endGroup();
        settings->beginGroup(QLatin1String(SettingsKey::buttonsGroup));
        // Ten labels, ten commands and buttons_vis.
        QCOMPARE(settings->childKeys().size(), 21);
        settings->endGroup();
        QCOMPARE(settings->childGroups(), (QStringList{"Buttons", "User"}));
    }

    // Every key of both groups; the values are patterns, matched whole.
    void aFreshFileHoldsTheDefaults_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QString user = SettingsKey::userGroup;
        const QString buttons = SettingsKey::buttonsGroup;
        // The last member is a regular expression. The host name is escaped so that its dots match
        // only dots, and the installation key, which differs from file to file, is given by its
        // form alone.
        const struct
        {
            QString group;
            const char* key;
            QString expected;
        } rows[] = {
            {user, "mode", "0"},
            {user, "address", QRegularExpression::escape(BuildConfig::gameHost)},
            {user, "port", "4712"},
            {user, "tls", "1"},
            {user, "autologin", "0"},
            {user, "login", ""},
            {user, "pass", ""},
            {user, "key", "[0-9a-f]{32}"},
            {user, "speech", "0"},
            {buttons, "button1text", "Inventar"},
            {buttons, "button1cmd", "i"},
            {buttons, "button2text", "Ausrüstung"},
            {buttons, "button2cmd", "ausruestung"},
            {buttons, "button3text", "Attribute"},
            {buttons, "button3cmd", "info"},
            {buttons, "button4text", "Quests"},
            {buttons, "button4cmd", "liste"},
            {buttons, "button5text", "Fertigkeiten"},
            {buttons, "button5cmd", "fertigkeiten"},
            {buttons, "button6text", "freier Button 1"},
            {buttons, "button6cmd", ""},
            {buttons, "button7text", "freier Button 2"},
            {buttons, "button7cmd", ""},
            {buttons, "button8text", "freier Button 3"},
            {buttons, "button8cmd", ""},
            {buttons, "button9text", "freier Button 4"},
            {buttons, "button9cmd", ""},
            {buttons, "button10text", "freier Button 5"},
            {buttons, "button10cmd", ""},
            {buttons, "buttons_vis", "1"},
        };
        for (const auto& row : rows) {
            // The key alone serves as the name of the row, which works because no key occurs in
            // both groups.
            QTest::newRow(row.key) << row.group << row.key << row.expected;
        }
    }
    void aFreshFileHoldsTheDefaults()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        SettingsModel::fillInDefaults();
        std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
        settings->beginGroup(group);
        // Asked first, because a missing key would read as empty and satisfy the rows that expect
        // an empty value.
        QVERIFY(settings->contains(key));
        const QString value = settings->value(key).toString();
        // Anchored so that the whole value has to match. Without it the pattern "1" would accept
        // "10", and the empty pattern would accept any value.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected))
                     .match(value)
                     .hasMatch(),
                 qPrintable(value));
    }

    void umlautsAreStoredAsUtf8()
    {
        SettingsModel::fillInDefaults();
        // The two escaped bytes are the UTF-8 form of ü. The raw bytes are searched because
        // reading through QSettings would show only the decoded text.
        QVERIFY(fileContent().contains("button2text=Ausr\xc3\xbcstung"));
    }

    void theInstallationKeyIs32LowerCaseHexDigitsAndKept()
    {
        SettingsModel::fillInDefaults();
        const QString key = valueOf(SettingsKey::userGroup, SettingsKey::key);
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch());
        const QByteArray before = fileContent();
        // A second call must not draw a new key: the file stays the same to the byte. Only when
        // the file is gone does a new key come, and it has to differ from the old one.
        SettingsModel::fillInDefaults();
        QCOMPARE(fileContent(), before);
        QFile::remove(settingsFilePath());
        SettingsModel::fillInDefaults();
        QVERIFY(valueOf(SettingsKey::userGroup, SettingsKey::key) != key);
    }

    void aCompleteFileIsLeftUntouched()
    {
        SettingsModel::fillInDefaults();
        // A time far in the past makes a rewrite visible however quickly it follows; with the real
        // time, two writes close together could look alike.
        const QDateTime longAgo(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);
        {
            // The block closes the file before fillInDefaults runs, and setFileTime needs it open.
            QFile file(settingsFilePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        SettingsModel::fillInDefaults();
        QCOMPARE(QFileInfo(settingsFilePath()).lastModified().toUTC(), longAgo);
    }

    // An empty value counts as missing where the default has text: "button1text" becomes
    // "Inventar" again. A single blank is a value and stays, login stays empty because its default
    // is empty, and mode keeps the "2" that is not its default.
    void emptyValuesAreRefilledButNothingIsTrimmed()
    {
        SettingsModel::fillInDefaults();
        write(SettingsKey::buttonsGroup, "button1text", "");
        write(SettingsKey::buttonsGroup, "button3cmd", "");
        write(SettingsKey::buttonsGroup, "button2text", " ");
        write(SettingsKey::userGroup, "address", "");
        write(SettingsKey::userGroup, "login", "");
        write(SettingsKey::userGroup, "mode", "2");
        SettingsModel::fillInDefaults();
        QCOMPARE(valueOf(SettingsKey::buttonsGroup, "button1text"), QString("Inventar"));
        QCOMPARE(valueOf(SettingsKey::buttonsGroup, "button3cmd"), QString("info"));
        QCOMPARE(valueOf(SettingsKey::buttonsGroup, "button2text"), QString(" "));
        QVERIFY(!valueOf(SettingsKey::userGroup, "address").isEmpty());
        QCOMPARE(valueOf(SettingsKey::userGroup, "login"), QString());
        QCOMPARE(valueOf(SettingsKey::userGroup, "mode"), QString("2"));
    }

    // For an existing file the result is the old mode with the bits of group and others cleared,
    // before & 0700: 0644 becomes 0600 and 0777 becomes 0700. The owner's bits are not touched, so
    // 0400 does not gain the right to write.
    void groupAndOtherRightsAreTakenAwayAndNoneAdded_data()
    {
        QTest::addColumn<int>("before"); // -1: no file yet
        QTest::addColumn<int>("after");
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
#ifdef Q_OS_WIN
        QSKIP("POSIX rights: on Windows the file takes the rights of its folder");
#else
        QFETCH(int, before);
        QFETCH(int, after);
        const QByteArray path = QFile::encodeName(settingsFilePath());
        if (before >= 0) {
            // Creates the file so that chmod has something to change. With -1 this is skipped, and
            // the call below has to create the file with private rights itself.
            SettingsModel::fillInDefaults();
            QCOMPARE(::chmod(path.constData(), mode_t(before)), 0);
        }
        SettingsModel::fillInDefaults();
        QCOMPARE(modeOf(path), after);
        // Rewritten by the settings model, a private file stays private.
        if (after & 0200) {
            // Tried only where the owner may write, which leaves out the rows ending in 0400. The
            // temporary model is destroyed with this statement, before the mode is read.
            SettingsModel().setStoredPassword(QStringLiteral("x"));
            QCOMPARE(modeOf(path), after);
        }
        ::chmod(path.constData(), 0600);
#endif
    }
};

// No widgets are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(SettingsFileTest)
#include "SettingsFileTest.moc"
