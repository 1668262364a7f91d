/*
 * Maps a stored theme number to a pair of colour strings and puts such strings into style-sheet
 * templates.
 */
#include "themes/Themes.h"

#include "settings/SettingsFile.h"

#include <QSettings>

std::optional<ThemeColors> themeColors(int mode)
{
    // The number may come straight from the settings, so one that matches no case must get past
    // the switch to the empty result.
    switch (static_cast<Enums::Themes>(mode)) {
    case Enums::Themes::dark:
        return ThemeColors{"rgb(58, 58, 58)", "rgb(235, 235, 235)"};
    case Enums::Themes::light:
        return ThemeColors{"rgb(235, 235, 235)", "rgb(0, 0, 0)"};
    case Enums::Themes::green:
        return ThemeColors{"rgb(0, 0, 0)", "rgb(127, 255, 127)"};
    case Enums::Themes::bernstein:
        return ThemeColors{"rgb(0, 0, 0)", "rgb(238, 160, 64)"};
    }
    return std::nullopt;
}

std::optional<ThemeColors> storedThemeColors(QSettings& settings)
{
    settings.beginGroup(QLatin1String(SettingsKey::userGroup));
    const int mode = settings.value(QLatin1String(SettingsKey::mode)).toInt();
    // Closes the group again, so the caller's settings object is left at the group it came with.
    settings.endGroup();
    return themeColors(mode);
}

QString ThemeSheet::fill(const char* sheet, const QString& first, const QString& second)
{
    // Each arg call replaces every occurrence of the lowest marker left, so %1 has to be filled
    // before %2.
    const QString filled = QString::fromLatin1(sheet).arg(first);
    return second.isNull() ? filled : filled.arg(second);
}
