/*
 * Turns the settings file's text into typed values and back. Getters build a group/key path and
 * convert what QSettings holds at that moment, with no copy kept in the class. Setters pass
 * through write(), which drops unchanged values, stores the others and then emits changed().
 * fillInDefaults() works apart from any instance and emits nothing, so it has to run before the
 * values are first read.
 */
#include "settings/SettingsModel.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QStringList>

namespace {

constexpr char on[] = "1";
constexpr char off[] = "0";

// Text rather than a bool, because QSettings would write a bool as "true", which isOne() reads
// back from the file as 0.
QString flag(bool value)
{
    return QLatin1String(value ? on : off);
}

// Lower case makes the lookup ignore how the name was typed: "Example.ORG" and 4712 give
// "example.org:4712". Entries are only compared whole, never split, so the colons of an IPv6
// address do no harm.
QString tlsHostEntry(const QString& host, quint16 port)
{
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

// As the address would be typed: an IPv4 address reached over IPv6 in its own form.
QString addressText(const QHostAddress& address)
{
    // The flag has to decide, not the number: a failed conversion returns 0, which is also the
    // value of 0.0.0.0.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

} // namespace

// openSettingsFile() returns an object the caller owns; the unique_ptr takes it over.
SettingsModel::SettingsModel(QObject* parent) : QObject(parent), settings(openSettingsFile())
{
    // So that changed() can also be queued or spied on.
    qRegisterMetaType<Setting>();
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
SettingsModel::~SettingsModel() = default;

void SettingsModel::fillInDefaults()
{
    initSettingsFile();
}

bool SettingsModel::isWritable() const
{
    return settings->isWritable();
}

QString SettingsModel::notSavedText() const
{
    const QFileInfo file(settingsFilePath());
    // Both arguments go into one arg() call, so a folder name that itself contains "%2" is not
    // substituted again.
    return tr("\n<Vexto> Die Einstellungen lassen sich im Ordner %1 nicht speichern, "
              "%2 ist dort nicht beschreibbar. Was du änderst, gilt nur bis zum Beenden. "
              "Abhilfe: Vexto in einen Ordner kopieren, in dem du schreiben darfst "
              "(etwa unter Dokumente), oder dem Ordner Schreibrechte geben.")
        .arg(QDir::toNativeSeparators(file.absolutePath()), file.fileName());
}

QVariant SettingsModel::value(const char* group, const QString& key) const
{
    return settings->value(QLatin1String(group) + QLatin1Char('/') + key);
}

QString SettingsModel::text(const char* group, const QString& key) const
{
    return value(group, key).toString();
}

bool SettingsModel::isOne(const char* group, const QString& key) const
{
    return value(group, key).toInt() == 1;
}

void SettingsModel::write(const char* group, const QString& key, const QVariant& newValue,
                          Setting setting)
{
    const QString path = QLatin1String(group) + QLatin1Char('/') + key;
    // A missing key is always written, even with an empty value. Numbers arrive as int while the
    // file yields text; QVariant converts before comparing, so setPort(4712) over "4712" writes
    // and announces nothing.
    if (settings->contains(path) && settings->value(path) == newValue) {
        return;
    }
    settings->setValue(path, newValue);
    // Emitted after setValue(), so a slot that calls the getter already sees the new value.
    emit changed(setting);
}

int SettingsModel::theme() const
{
    return value(SettingsKey::userGroup, QLatin1String(SettingsKey::mode)).toInt();
}

void SettingsModel::setTheme(int number)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::mode), number, Setting::Theme);
}

QString SettingsModel::address() const
{
    return text(SettingsKey::userGroup, QLatin1String(SettingsKey::address));
}

void SettingsModel::setAddress(const QString& address)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::address), address, Setting::Address);
}

int SettingsModel::port() const
{
    return value(SettingsKey::userGroup, QLatin1String(SettingsKey::port)).toInt();
}

void SettingsModel::setPort(int port)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::port), port, Setting::Port);
}

bool SettingsModel::tls() const
{
    // Compared as text because toInt() would turn a missing or unreadable value into 0 and so
    // switch TLS off.
    return text(SettingsKey::userGroup, QLatin1String(SettingsKey::tls)) != QLatin1String(off);
}

void SettingsModel::setTls(bool on)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::tls), flag(on), Setting::Tls);
}

bool SettingsModel::autologin() const
{
    return isOne(SettingsKey::userGroup, QLatin1String(SettingsKey::autologin));
}

void SettingsModel::setAutologin(bool on)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::autologin), flag(on),
          Setting::Autologin);
}

QString SettingsModel::login() const
{
    return text(SettingsKey::userGroup, QLatin1String(SettingsKey::login));
}

void SettingsModel::setLogin(const QString& login)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::login), login, Setting::Login);
}

QString SettingsModel::storedPassword() const
{
    return text(SettingsKey::userGroup, QLatin1String(SettingsKey::pass));
}

void SettingsModel::setStoredPassword(const QString& stored)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::pass), stored,
          Setting::StoredPassword);
}

// Has no setter: initSettingsFile() creates the key when it is empty, and it is only read here.
QString SettingsModel::installationKey() const
{
    return text(SettingsKey::userGroup, QLatin1String(SettingsKey::key));
}

bool SettingsModel::speech() const
{
    return isOne(SettingsKey::userGroup, QLatin1String(SettingsKey::speech));
}

void SettingsModel::setSpeech(bool on)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::speech), flag(on), Setting::Speech);
}

QString SettingsModel::silentLines() const
{
    return text(SettingsKey::userGroup, QLatin1String(SettingsKey::speechSilent));
}

void SettingsModel::setSilentLines(const QString& patterns)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::speechSilent), patterns,
          Setting::SilentLines);
}

QString SettingsModel::speechOutput() const
{
    return text(SettingsKey::userGroup, QLatin1String(SettingsKey::speechOutput));
}

void SettingsModel::setSpeechOutput(const QString& output)
{
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::speechOutput), output,
          Setting::SpeechOutput);
}

SettingsModel::FreeButton SettingsModel::button(int n) const
{
    // Filled by position, so the order must match FreeButton: label first, then command.
    return {text(SettingsKey::buttonsGroup, SettingsKey::buttonText(n)),
            text(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(n))};
}

void SettingsModel::setButtonLabel(int n, const QString& label)
{
    // The signal does not carry n, so a listener has to read all buttons again.
    write(SettingsKey::buttonsGroup, SettingsKey::buttonText(n), label, Setting::Buttons);
}

void SettingsModel::setButtonCommand(int n, const QString& command)
{
    write(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(n), command, Setting::Buttons);
}

std::optional<bool> SettingsModel::buttonsVisible() const
{
    // A missing key or "abc" converts to 0 and means hidden; "2" reaches the default branch and
    // gives no answer.
    switch (value(SettingsKey::buttonsGroup, QLatin1String(SettingsKey::buttonsVisible)).toInt()) {
    case 1:
        return true;
    case 0:
        return false;
    default:
        return std::nullopt;
    }
}

void SettingsModel::setButtonsVisible(bool visible)
{
    write(SettingsKey::buttonsGroup, QLatin1String(SettingsKey::buttonsVisible), flag(visible),
          Setting::Buttons);
}

QStringList SettingsModel::knownTlsHosts() const
{
    // An INI list with one entry is read back as a plain string; toStringList() makes it a list of
    // one again.
    return value(SettingsKey::userGroup, QLatin1String(SettingsKey::tlsHosts)).toStringList();
}

bool SettingsModel::isKnownTlsHost(const QString& host, quint16 port) const
{
    return knownTlsHosts().contains(tlsHostEntry(host, port));
}

bool SettingsModel::isKnownTlsHost(const QHostAddress& address, quint16 port) const
{
    // A null address has no text to look up, and rememberTlsHost() stores no entry for one.
    return !address.isNull() && isKnownTlsHost(addressText(address), port);
}

void SettingsModel::rememberTlsHost(const QString& host, const QHostAddress& address, quint16 port)
{
    QStringList hosts = knownTlsHosts();
    // A null address becomes an empty name, which the check below skips. If the player typed the
    // address itself, both names give the same entry and it is added once.
    for (const QString& name : {host, address.isNull() ? QString() : addressText(address)}) {
        const QString entry = tlsHostEntry(name, port);
        if (!name.isEmpty() && !hosts.contains(entry)) {
            hosts.append(entry);
        }
    }
    // Written once after the loop, so two new entries cause one changed(); if neither was new,
    // write() finds the list equal and stays silent.
    write(SettingsKey::userGroup, QLatin1String(SettingsKey::tlsHosts), hosts, Setting::TlsHosts);
}
