#pragma once

#include <QString>

class QSettings;

// Turns a password into the value stored as User/pass and back: a random prefix followed by
// the Base64 of the AES-256-CBC ciphertext, keyed by the installation key.
class PasswordStore
{
public:
    PasswordStore();
    ~PasswordStore();
    PasswordStore(const PasswordStore&) = delete;
    PasswordStore& operator=(const PasswordStore&) = delete;

    QString encrypt(const QString& password);
    // Empty text when the value does not decrypt.
    QString decrypt(const QString& storedValue);

private:
    QByteArray aesKey();

    // Its own object, because callers hold their settings object with group "User" open.
    QSettings* settings;
};

// 32 characters; the same within one second, since it reseeds the generator with the time.
QString randomPrefix();
