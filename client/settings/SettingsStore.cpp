#include "settings/SettingsStore.h"

#include "settings/SettingsFile.h"

#include "BuildConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QUuid>

namespace {

struct Default
{
    QString key;
    QString value;
};

QString newInstallationKey()
{
    return QUuid::createUuid()
        .toString()
        .replace(QLatin1String("{"), QString())
        .replace(QLatin1String("}"), QString())
        .replace(QLatin1String("-"), QString());
}

// Missing and empty values count alike; nothing is trimmed.
void fillGroup(QSettings& settings, const char* group, const QVector<Default>& defaults)
{
    settings.beginGroup(QLatin1String(group));
    for (const Default& d : defaults) {
        if (settings.value(d.key).toString() != QString()) {
            continue;
        }
        const QString value =
            d.key == QLatin1String(SettingsKey::key) ? newInstallationKey() : d.value;
        // Writing an empty value over an empty one would rewrite the whole file at every start.
        if (!value.isEmpty() || !settings.contains(d.key)) {
            settings.setValue(d.key, value);
        }
    }
    settings.endGroup();
}

QVector<Default> userDefaults()
{
    using namespace SettingsKey;
    return {{mode, "0"},      {address, QString::fromUtf8(BuildConfig::gameHost)},
            {port, "4712"},   {tls, "1"},
            {autologin, "0"}, {login, ""},
            {pass, ""},       {key, ""},
            {speech, "0"}};
}

QVector<Default> buttonDefaults()
{
    static const char* const texts[SettingsKey::buttonCount][2] = {
        {"Inventar", "i"},       {"Ausrüstung", "ausruestung"},    {"Attribute", "info"},
        {"Quests", "liste"},     {"Fertigkeiten", "fertigkeiten"}, {"freier Button 1", ""},
        {"freier Button 2", ""}, {"freier Button 3", ""},          {"freier Button 4", ""},
        {"freier Button 5", ""},
    };
    QVector<Default> defaults;
    for (int n = 1; n <= SettingsKey::buttonCount; ++n) {
        defaults.append(Default{SettingsKey::buttonText(n), QString::fromUtf8(texts[n - 1][0])});
        defaults.append(Default{SettingsKey::buttonCmd(n), QString::fromUtf8(texts[n - 1][1])});
    }
    defaults.append(Default{SettingsKey::buttonsVisible, "1"});
    return defaults;
}

} // namespace

QSettings* openSettingsFile()
{
    auto* settings = new QSettings(settingsFilePath(), QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

namespace {

// The file holds the installation key beside the encrypted password: its owner's only. The
// settings facility rewrites the file with the permissions it finds, so an empty file is made
// private before the first value goes in. Group and other rights are taken away and none are
// ever added: a file its owner made read-only stays read-only. Returns the owner's rights the
// file is to keep, none when it cannot be made.
QFile::Permissions restrictToOwner()
{
#ifdef Q_OS_WIN
    // A new file takes the rights of its folder from Windows, and QSettings writes a new file
    // each time; the read-only attribute is the owner's to set and is left alone.
    return {};
#else
    const QFile::Permissions ownerRights = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions othersRights = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QFile file(settingsFilePath());
    if (!file.exists() && !file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.close();
    // Only the owner bits are kept; the "user" bits describe the current user, not the file.
    const QFile::Permissions now = file.permissions();
    if (now & othersRights) {
        file.setPermissions(now & ownerRights);
    }
    return now & ownerRights;
#endif
}

} // namespace

void initSettingsFile()
{
    const QFile::Permissions kept = restrictToOwner();
    // Where the file cannot be written (a read-only installation folder), the defaults exist
    // only in the settings facility's shared view of the file, which lasts while some object on
    // the file does: this one stays until the application ends.
    static QPointer<QSettings> holder;
    QSettings* settings = openSettingsFile();
    fillGroup(*settings, SettingsKey::userGroup, userDefaults());
    fillGroup(*settings, SettingsKey::buttonsGroup, buttonDefaults());
    settings->sync();
    delete holder;
    if (QCoreApplication::instance()) {
        settings->setParent(QCoreApplication::instance());
        holder = settings;
    } else {
        delete settings;
    }
    // Where the process may write a read-only file anyway (root), the settings facility hands
    // the rewritten file the current user's rights; the owner's choice is put back.
    if (kept) {
        QFile::setPermissions(settingsFilePath(), kept);
    }
}
