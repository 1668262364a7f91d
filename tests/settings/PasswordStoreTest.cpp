/*
 * Checks how PasswordStore turns a password into text for the settings file and back. A stored
 * value is a 32-character prefix followed by Base64 ciphertext; the iv is derived from the prefix
 * and the key from the installation key in the settings file. Before each test or row, init()
 * resets that file and writes a known installation key. The tests cover round trips, the exact
 * format, values stored earlier, damaged values, and the dependence on the clock and on the
 * installation key.
 */
#include "SettingsFileFixture.h"

#include "settings/PasswordStore.h"
#include "settings/QAesCipher.h"
#include "settings/SettingsFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QTextCodec>
#include <QThread>
#include <QtTest>

#include <ctime>
#include <memory>

namespace {

// Used as 32 characters of text and hashed as such; it is not decoded from hex.
const char* const installationKey = "0123456789abcdef0123456789abcdef";
// Values made with the openssl command line tool from the key above and this prefix.
const char* const knownPrefix = "Ab3$&()*-_xyzXYZ0123456789abcdef";

// Writes the key through a separate QSettings object, as another program would. The sync() call
// puts it into the file before the function returns, so a store used next can find it.
void writeInstallationKey(const QString& key)
{
    std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
    settings->beginGroup(QLatin1String(SettingsKey::userGroup));
    settings->setValue(QLatin1String(SettingsKey::key), key);
    settings->endGroup();
    settings->sync();
}

// Tells whether the text survives conversion to the local 8-bit encoding. Where it does not, a
// round trip would fail because of the machine's locale and not because of the store.
bool localEncodingHolds(const QString& text)
{
    return QTextCodec::codecForLocale()->canEncode(text);
}

} // namespace

class PasswordStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void passwordsComeBackFromTheirStoredValue_data();
    void passwordsComeBackFromTheirStoredValue();
    void storedValueLengthFollowsThePasswordBytes_data();
    void storedValueLengthFollowsThePasswordBytes();
    void aStoredValueIsTheIsoPaddedPasswordUnderTheDerivedKeyAndIv();
    void earlierStoredValuesStillDecrypt_data();
    void earlierStoredValuesStillDecrypt();
    void damagedStoredValuesDecryptToEmptyText_data();
    void damagedStoredValuesDecryptToEmptyText();
    void prefixesHoldOnlyCharactersAnIniValueKeepsAsTheyAre();
    void encryptionsInOneSecondGiveTheSameValue();
    void encryptionsInAnotherSecondGiveAnotherValue();
    void aReplacedInstallationKeyDecryptsToOtherText();
};

// Runs before each test function and each data row, so a key replaced by one test does not reach
// the next. Clearing after removing the file also drops entries that QSettings may still hold in
// memory for that path.
void PasswordStoreTest::init()
{
    QFile::remove(settingsFilePath());
    std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
    settings->clear();
    settings->sync();
    writeInstallationKey(QLatin1String(installationKey));
}

void PasswordStoreTest::passwordsComeBackFromTheirStoredValue_data()
{
    QTest::addColumn<QString>("password");

    // INI and Base64 special characters among ordinary ones.
    const QString characters = QStringLiteral("aZ9 ;,=\"\\#%@[]+/!x");
    // The 18 characters repeat as often as needed. Lengths 4, 22 and 40 end in a space, so
    // trimming anywhere on the way would be noticed; 16 and 32 fill whole blocks.
    for (int length = 0; length <= 40; ++length) {
        QString password;
        for (int i = 0; i < length; ++i) {
            password.append(characters[i % characters.size()]);
        }
        QTest::addRow("%d characters", length) << password;
    }
    QTest::newRow("umlauts") << QStringLiteral("Passwörter für Drachenflügel");
    QTest::newRow("umlauts and eszett only") << QStringLiteral("ÄÖÜäöüß");
    // In UTF-8 these are 16 bytes, a whole block from only eight characters. Block limits follow
    // the encoded bytes and not the character count.
    QTest::newRow("eight umlauts") << QStringLiteral("üüüüüüüü");
    // Whole blocks whose last byte is 0x80: "À" in UTF-8 ends in it, "€" is it in Windows-1252.
    for (const QString& end : {QStringLiteral("À"), QStringLiteral("€")}) {
        const QByteArray endBytes = end.toLocal8Bit();
        // Which rows exist depends on the locale: with UTF-8 only the first character passes, with
        // Windows-1252 only the second, and in other encodings possibly neither.
        if (!localEncodingHolds(end) || !endBytes.endsWith('\x80')) {
            continue;
        }
        for (int blocks : {1, 2}) {
            // The filler is sized in bytes. In UTF-8 the ending takes two, so one block is 14
            // times p plus that character.
            const QString password = QString(16 * blocks - endBytes.size(), QLatin1Char('p')) + end;
            QTest::addRow("%d whole blocks ending in 0x80", blocks) << password;
        }
    }
}

// A second store stands for the other window that reads the value.
void PasswordStoreTest::passwordsComeBackFromTheirStoredValue()
{
    QFETCH(QString, password);
    if (!localEncodingHolds(password)) {
        QSKIP("the local 8-bit encoding cannot hold this password");
    }

    PasswordStore writer;
    PasswordStore reader;
    const QString stored = writer.encrypt(password);
    QCOMPARE(reader.decrypt(stored), password);
    QCOMPARE(writer.decrypt(stored), password);
}

// The stored length is 32 for the prefix plus four characters for each three bytes begun. One
// block of 16 bytes gives 24, so 56 in all; two blocks give 44, so 76; three give 64, so 96.
void PasswordStoreTest::storedValueLengthFollowsThePasswordBytes_data()
{
    QTest::addColumn<int>("passwordLength");
    QTest::addColumn<int>("storedLength");

    QTest::newRow("empty: one block of padding") << 0 << 56;
    QTest::newRow("1 byte: one block") << 1 << 56;
    QTest::newRow("15 bytes: one block") << 15 << 56;
    QTest::newRow("16 bytes: a block of padding added") << 16 << 76;
    QTest::newRow("17 bytes: two blocks") << 17 << 76;
    QTest::newRow("31 bytes: two blocks") << 31 << 76;
    QTest::newRow("32 bytes: a block of padding added") << 32 << 96;
    QTest::newRow("33 bytes: three blocks") << 33 << 96;
}

void PasswordStoreTest::storedValueLengthFollowsThePasswordBytes()
{
    QFETCH(int, passwordLength);
    QFETCH(int, storedLength);

    PasswordStore store;
    const QString stored = store.encrypt(QString(passwordLength, QLatin1Char('p')));
    QCOMPARE(stored.size(), storedLength);
    // fromBase64() skips characters it does not know, so decoding alone would accept stray ones.
    // Encoding again and comparing shows that the tail is plain Base64.
    QCOMPARE(QByteArray::fromBase64(stored.mid(32).toLatin1()).toBase64(),
             stored.mid(32).toLatin1());
}

// Round trips alone would not notice another padding, key or iv on the way in.
void PasswordStoreTest::aStoredValueIsTheIsoPaddedPasswordUnderTheDerivedKeyAndIv()
{
    PasswordStore store;
    const QString stored = store.encrypt(QStringLiteral("Geheim!"));
    // SHA-256 yields the 32 bytes an AES-256 key needs, and MD5 of the prefix yields the 16 bytes
    // of the iv.
    const QByteArray key = QCryptographicHash::hash(installationKey, QCryptographicHash::Sha256);
    const QByteArray iv =
        QCryptographicHash::hash(stored.left(32).toLatin1(), QCryptographicHash::Md5);
    const QByteArray ciphertext = QByteArray::fromBase64(stored.mid(32).toLatin1());
    // QAesCipher leaves the padding on, so it can be compared: seven password bytes, the marker
    // 0x80 and eight zeros make 16.
    QCOMPARE(QAesCipher::decrypt(QAesCipher::Aes256, QAesCipher::Cbc, ciphertext, key, iv,
                                 QAesCipher::Zero)
                 .toHex(),
             (QByteArray("Geheim!\x80") + QByteArray(8, '\0')).toHex());
}

void PasswordStoreTest::earlierStoredValuesStillDecrypt_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");

    const QString prefix = QLatin1String(knownPrefix);
    // Nothing follows the prefix, so there is no ciphertext and the password is empty.
    QTest::newRow("empty password") << prefix << QString();
    // Stored before padding was added to whole blocks.
    QTest::newRow("one whole block without padding")
        << prefix + "SoKew5DOVWFO6FzkzmgVoA==" << QStringLiteral("Drachenfeuer1234");
    QTest::newRow("one block") << prefix + "tl+S5J8Xxu4jfmAI56pzCw==" << QStringLiteral("Geheim!");
    QTest::newRow("two blocks") << prefix + "ptHSShkJGA37dp1tGfYveEpm8bPnmJG03DcrBufGDsg="
                                << QStringLiteral("Zauberstab und Kessel");
    QTest::newRow("stray characters in the Base64 are skipped")
        << prefix + "tl+S5J8X\nxu4j fmAI!56pzCw==" << QStringLiteral("Geheim!");
    QTest::newRow("text after a zero byte is dropped")
        << prefix + "UqVXnXYuhKlQRmbbIYN9nw==" << QStringLiteral("abc");
    // 106 is the registered number of UTF-8. The stored bytes are in that encoding and would read
    // as other characters under another locale.
    if (QTextCodec::codecForLocale()->mibEnum() == 106) {
        QTest::newRow("umlaut in UTF-8")
            << prefix + "+ddJgSWvgVBE6//ddZfasg==" << QStringLiteral("Passwörter");
    }
}

void PasswordStoreTest::earlierStoredValuesStillDecrypt()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);

    PasswordStore store;
    QCOMPARE(store.decrypt(stored), password);
}

// The cut rows keep 20, 40 and 24 Base64 characters, which decode to 15, 30 and 18 bytes. None is
// a multiple of 16, so the cipher returns nothing, even where a whole block is still present.
void PasswordStoreTest::damagedStoredValuesDecryptToEmptyText_data()
{
    QTest::addColumn<QString>("stored");

    const QString prefix = QLatin1String(knownPrefix);
    QTest::newRow("empty") << QString();
    QTest::newRow("shorter than a prefix") << QStringLiteral("Ab3$&()*");
    QTest::newRow("one block cut to 15 bytes") << prefix + "tl+S5J8Xxu4jfmAI56pz";
    QTest::newRow("two blocks cut to 30 bytes")
        << prefix + "ptHSShkJGA37dp1tGfYveEpm8bPnmJG03DcrBufG";
    QTest::newRow("two blocks cut to 18 bytes") << prefix + "ptHSShkJGA37dp1tGfYveEpm";
}

void PasswordStoreTest::damagedStoredValuesDecryptToEmptyText()
{
    QFETCH(QString, stored);

    PasswordStore store;
    QCOMPARE(store.decrypt(stored), QString());
}

// Anything an INI writer quotes or escapes could change the stored text on the way.
void PasswordStoreTest::prefixesHoldOnlyCharactersAnIniValueKeepsAsTheyAre()
{
    const QString prefix = randomPrefix();
    QCOMPARE(prefix.size(), 32);
    for (const QChar c : prefix) {
        // Both limits are exclusive, which rules out spaces, control characters and anything
        // beyond ASCII.
        QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7f, qPrintable(prefix));
        QVERIFY2(!QStringLiteral(",;=\"\\#%@[]'").contains(c), qPrintable(prefix));
    }
}

// The prefix depends on the clock in whole seconds, so equal results can only be demanded when all
// the calls fall within one second.
void PasswordStoreTest::encryptionsInOneSecondGiveTheSameValue()
{
    PasswordStore store;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const QString first = store.encrypt(QStringLiteral("Geheim!"));
        const QString second = store.encrypt(QStringLiteral("Geheim!"));
        const QString prefix = randomPrefix();
        // An unchanged clock after the last call proves that the second did not turn in between.
        // Otherwise the attempt says nothing and is repeated, up to five times.
        if (std::time(nullptr) == before) {
            QCOMPARE(second, first);
            QCOMPARE(first.left(32), prefix);
            return;
        }
    }
    QFAIL("never managed three calls within one second");
}

void PasswordStoreTest::encryptionsInAnotherSecondGiveAnotherValue()
{
    PasswordStore store;
    const std::time_t before = std::time(nullptr);
    const QString first = store.encrypt(QStringLiteral("Geheim!"));
    // The first encryption may already have fallen into the second after before. If before is 100,
    // it may have used 101, so the loop waits for 102.
    while (std::time(nullptr) <= before + 1) {
        QThread::msleep(20);
    }
    const QString second = store.encrypt(QStringLiteral("Geheim!"));
    QVERIFY(first.left(32) != second.left(32));
    // Another prefix means another iv, so the ciphertext differs although password and key are the
    // same.
    QVERIFY(first.mid(32) != second.mid(32));
    QCOMPARE(store.decrypt(second), QStringLiteral("Geheim!"));
}

void PasswordStoreTest::aReplacedInstallationKeyDecryptsToOtherText()
{
    PasswordStore store;
    const QString password = QStringLiteral("Zauberstab und Kessel");
    const QString stored = store.encrypt(password);

    writeInstallationKey(QStringLiteral("fedcba9876543210fedcba9876543210"));
    // Only a difference is asked for, since decrypting under a wrong key gives no predictable
    // text.
    QVERIFY(store.decrypt(stored) != password);

    writeInstallationKey(QLatin1String(installationKey));
    // The same store object must follow both changes of the key, so it may not hold on to the one
    // it used first. The stored value itself is unaffected and readable again.
    QCOMPARE(store.decrypt(stored), password);
}

QTEST_GUILESS_MAIN(PasswordStoreTest)
#include "PasswordStoreTest.moc"
