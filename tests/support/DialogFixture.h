/*
 * Gives a test a known settings file to start from, a way to set or read single values and the raw
 * bytes from outside the client, and a list of the widgets that carry style sheets. Each access
 * opens the file afresh, so nothing is held between calls.
 */
#pragma once

#include "SettingsFileFixture.h"
#include "ThemeRows.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsModel.h"

#include <QFile>
#include <QSettings>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <memory>

// A fresh settings file beside the test binary, with every default written.
inline void resetSettingsFile()
{
    QFile::remove(settingsFilePath());
    SettingsModel::fillInDefaults();
}

inline void writeSetting(const char* group, const QString& key, const QVariant& value)
{
    // The settings object writes its pending change when the pointer destroys it at the end of the
    // function, so the value is in the file on return.
    std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
    settings->beginGroup(QLatin1String(group));
    settings->setValue(key, value);
    settings->endGroup();
}

inline QString readSetting(const char* group, const QString& key)
{
    std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
    settings->beginGroup(QLatin1String(group));
    const QString value = settings->value(key).toString();
    settings->endGroup();
    return value;
}

inline QByteArray settingsFileBytes()
{
    QFile file(settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The object names of root and its descendants that carry a style sheet.
inline QStringList widgetsWithSheets(QWidget& root)
{
    QStringList names;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    // findChildren() returns descendants only, so root is added by hand.
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (!widget->styleSheet().isEmpty()) {
            names << widget->objectName();
        }
    }
    return names;
}
