/*
 * Puts the button number into the key names, so 3 gives "button3text", and locates the settings
 * file.
 */
#include "settings/SettingsFile.h"

#include <QCoreApplication>

QString SettingsKey::buttonText(int n)
{
    return QStringLiteral("button%1text").arg(n);
}

QString SettingsKey::buttonCmd(int n)
{
    return QStringLiteral("button%1cmd").arg(n);
}

QString settingsFilePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Vexto.td");
}
