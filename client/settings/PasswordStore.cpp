/*
 * Turns a password into text for the settings and back, with AES-256 in CBC mode. The stored value
 * is a prefix of 32 characters followed by the ciphertext in Base64. The prefix gives the
 * initialisation vector and the installation key gives the AES key, so a value can be read back
 * only with the installation key it was made with.
 */
#include "settings/PasswordStore.h"

#include "settings/QAesCipher.h"
#include "settings/SettingsModel.h"

#include <QCryptographicHash>

#include <cstdlib>
#include <ctime>

namespace {

// decrypt() splits the stored value at this length, so changing it makes the values already stored
// unreadable.
constexpr int prefixLength = 32;

// Ten digits, eight punctuation characters, lower and upper case letters: 70 entries.
// The punctuation avoids what an INI value would have to quote or escape.
constexpr char prefixAlphabet[] = "0123456789"
                                  "!$&()*-_"
                                  "abcdefghijklmnopqrstuvwxyz"
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// sizeof counts the closing NUL too: 71 - 1 = 70.
constexpr int prefixAlphabetSize = sizeof(prefixAlphabet) - 1;
static_assert(prefixAlphabetSize == 70, "the stored format relies on 70 prefix characters");

// An MD5 hash has 16 bytes, just the size of an AES block, which CBC needs here.
QByteArray initialisationVector(const QString& prefix)
{
    return QCryptographicHash::hash(prefix.toLocal8Bit(), QCryptographicHash::Md5);
}

} // namespace

QString randomPrefix()
{
    std::srand(static_cast<unsigned int>(static_cast<quint32>(std::time(nullptr))));
    QString prefix;
    prefix.reserve(prefixLength);
    for (int i = 0; i < prefixLength; ++i) {
        prefix.append(QLatin1Char(prefixAlphabet[std::rand() % prefixAlphabetSize]));
    }
    return prefix;
}

PasswordStore::PasswordStore()
    : ownSettings(std::make_unique<SettingsModel>()), settings(*ownSettings)
{
}

// The settings are borrowed and must outlive the store, since the key is derived from them anew at
// each call.
PasswordStore::PasswordStore(const SettingsModel& settings) : settings(settings) {}

PasswordStore::~PasswordStore() = default;

QString PasswordStore::encrypt(const QString& password)
{
    const QString prefix = randomPrefix();
    const QByteArray ciphertext =
        QAesCipher::encrypt(QAesCipher::Aes256, QAesCipher::Cbc, password.toLocal8Bit(), aesKey(),
                            initialisationVector(prefix), QAesCipher::Iso);
    return prefix + QString::fromLatin1(ciphertext.toBase64());
}

QString PasswordStore::decrypt(const QString& storedValue)
{
    const QByteArray ciphertext =
        QByteArray::fromBase64(storedValue.mid(prefixLength).toLocal8Bit());
    const QByteArray padded =
        QAesCipher::decrypt(QAesCipher::Aes256, QAesCipher::Cbc, ciphertext, aesKey(),
                            initialisationVector(storedValue.left(prefixLength)), QAesCipher::Zero);
    QByteArray plain = QAesCipher::stripPadding(padded, QAesCipher::Iso);
    // The password ends at the first NUL: the bytes 'a', 'b', 0, 'c' give "ab".
    const int firstZero = plain.indexOf('\0');
    if (firstZero >= 0) {
        plain.truncate(firstZero);
    }
    return QString::fromLocal8Bit(plain);
}

QByteArray PasswordStore::aesKey() const
{
    return QCryptographicHash::hash(settings.installationKey().toLocal8Bit(),
                                    QCryptographicHash::Sha256);
}
