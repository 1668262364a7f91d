#pragma once

#include "settings/SettingsFile.h"

#include <QSettings>

#include <memory>

// The settings file as the world outside the client sees it: a test sets a file up, or looks at
// what the client wrote, with a settings object of its own in the file's form (INI, UTF-8).
inline std::unique_ptr<QSettings> openSettingsFileFromOutside()
{
    auto settings = std::make_unique<QSettings>(settingsFilePath(), QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}
