/*
 * Gives dialog tests their view of the settings file and of widget style sheets. Each read or
 * write opens the file through openSettingsFile() and destroys that QSettings on return, so the
 * helpers share no state but the file itself. Resetting comes first in a test that needs known
 * values, because the file otherwise keeps what earlier writes left in it.
 */
#pragma once

#include "settings/SettingsFile.h"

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
    initSettingsFile();
}

inline void writeSetting(const char* group, const QString& key, const QVariant& value)
{
    // QSettings writes pending changes when it is destroyed, so the value has gone out to the file
    // by the time the caller goes on.
    std::unique_ptr<QSettings> settings(openSettingsFile());
    settings->beginGroup(QLatin1String(group));
    settings->setValue(key, value);
    settings->endGroup();
}

inline QString readSetting(const char* group, const QString& key)
{
    std::unique_ptr<QSettings> settings(openSettingsFile());
    settings->beginGroup(QLatin1String(group));
    // A missing key and a stored empty text both come back as an empty string.
    const QString value = settings->value(key).toString();
    settings->endGroup();
    return value;
}

inline QByteArray settingsFileBytes()
{
    QFile file(settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rows "dark" … "bernstein" with the columns mode, background and foreground.
inline void addThemeRows()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");
    QTest::newRow("dark") << 0 << "rgb(58, 58, 58)"
                          << "rgb(235, 235, 235)";
    QTest::newRow("light") << 1 << "rgb(235, 235, 235)"
                           << "rgb(0, 0, 0)";
    QTest::newRow("green") << 2 << "rgb(0, 0, 0)"
                           << "rgb(127, 255, 127)";
    QTest::newRow("bernstein") << 3 << "rgb(0, 0, 0)"
                               << "rgb(238, 160, 64)";
}

// The object names of root and its descendants that carry a style sheet.
inline QStringList widgetsWithSheets(QWidget& root)
{
    QStringList names;
    // findChildren() leaves out root itself, hence the prepend.
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (!widget->styleSheet().isEmpty())
            names << widget->objectName();
    }
    return names;
}
