#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QHostAddress;
class QSettings;
class QVariant;

// The settings file as typed values, and the one place that reads or writes it. A value is
// read from the settings facility's view of the file, which every object on the file in this
// process shares, so what another object wrote is read at once; a write goes to the file at
// once, in the form the file has always held ("1"/"0", decimal digits), and is announced.
class SettingsModel : public QObject
{
    Q_OBJECT

public:
    // What changed(): the free buttons' labels, commands and visibility count as one.
    enum class Setting
    {
        Theme,
        Address,
        Port,
        Tls,
        Autologin,
        Login,
        StoredPassword,
        Speech,
        SilentLines,
        SpeechOutput,
        TlsHosts,
        Buttons,
    };
    Q_ENUM(Setting)

    struct FreeButton
    {
        QString label;
        QString command;
    };
    static constexpr int buttonCount = 10;

    explicit SettingsModel(QObject* parent = nullptr);
    ~SettingsModel() override;

    // Writes the default of every key that is missing or empty, and makes the installation key
    // when there is none: once at start-up, before anything reads the file.
    static void fillInDefaults();

    // False where the file cannot be written: values then last until the program ends.
    bool isWritable() const;
    // What the console says then: where the file would be and what the player can do.
    QString notSavedText() const;

    // The theme's number; absent or not a number is 0.
    int theme() const;
    void setTheme(int number);
    QString address() const;
    void setAddress(const QString& address);
    // Absent or not a number is 0.
    int port() const;
    void setPort(int port);
    // Plain text is the player's choice only where the file says "0": anything else, or nothing
    // (a file that could not be read or made), leaves TLS on.
    bool tls() const;
    void setTls(bool on);
    // On only where the file says 1.
    bool autologin() const;
    void setAutologin(bool on);
    QString login() const;
    void setLogin(const QString& login);
    // As the password store makes it; empty when no password is stored.
    QString storedPassword() const;
    void setStoredPassword(const QString& stored);
    QString installationKey() const;
    // On only where the file says 1.
    bool speech() const;
    void setSpeech(bool on);
    // The lines Vorlesen leaves out, one pattern a line.
    QString silentLines() const;
    void setSilentLines(const QString& patterns);
    // "screenreader", "voice" or empty: the output Vorlesen speaks through.
    QString speechOutput() const;
    void setSpeechOutput(const QString& output);

    // Button n = 1 … 10, the one of function key Fn.
    FreeButton button(int n) const;
    void setButtonLabel(int n, const QString& label);
    void setButtonCommand(int n, const QString& command);
    // Shown for 1, hidden for 0 (as is what is no number), nothing said for other numbers.
    std::optional<bool> buttonsVisible() const;
    void setButtonsVisible(bool visible);

    // Whether host and port have completed a verified TLS handshake before, and remembering
    // that. A host is known by the name typed for it and by the address it was reached at.
    bool isKnownTlsHost(const QString& host, quint16 port) const;
    bool isKnownTlsHost(const QHostAddress& address, quint16 port) const;
    void rememberTlsHost(const QString& host, const QHostAddress& address, quint16 port);

signals:
    void changed(SettingsModel::Setting setting);

private:
    QVariant value(const char* group, const QString& key) const;
    QString text(const char* group, const QString& key) const;
    bool isOne(const char* group, const QString& key) const;
    // Writes only what differs from the file, and announces it.
    void write(const char* group, const QString& key, const QVariant& value, Setting setting);
    QStringList knownTlsHosts() const;

    std::unique_ptr<QSettings> settings;
};
