#pragma once

#include <QString>

#include <memory>

class SettingsModel;

// Turns a password into the value stored as User/pass and back: a random prefix followed by
// the Base64 of the AES-256-CBC ciphertext, keyed by the installation key.
class PasswordStore
{
public:
    // Reads the installation key through a model of its own, or through the one given.
    PasswordStore();
    explicit PasswordStore(const SettingsModel& settings);
    ~PasswordStore();
    PasswordStore(const PasswordStore&) = delete;
    PasswordStore& operator=(const PasswordStore&) = delete;

    QString encrypt(const QString& password);
    // Empty text when the value does not decrypt.
    QString decrypt(const QString& storedValue);

private:
    QByteArray aesKey() const;

    std::unique_ptr<SettingsModel> ownSettings;
    const SettingsModel& settings;
};

// 32 characters; the same within one second, since it reseeds the generator with the time.
QString randomPrefix();
