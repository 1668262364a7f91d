/*
 * Looks up a stored theme number's pair of colours and fills style-sheet templates with colour
 * strings.
 */
#include "themes/Themes.h"

namespace {
constexpr bool numberedInOrder()
{
    for (std::size_t i = 0; i < themes.size(); ++i) {
        if (static_cast<std::size_t>(themes[i].id) != i) {
            return false;
        }
    }
    return true;
}
// themeColors indexes the table by number, so a row out of order stops the build instead of giving
// wrong colours.
static_assert(numberedInOrder(), "a theme's number is its place in the table");
} // namespace

std::optional<ThemeColors> themeColors(int mode)
{
    if (mode < 0 || mode >= int(themes.size())) {
        return std::nullopt;
    }
    const Theme& theme = themes[std::size_t(mode)];
    return ThemeColors{QString::fromLatin1(theme.background),
                       QString::fromLatin1(theme.foreground)};
}

QString ThemeSheet::fill(const char* sheet, const QString& first, const QString& second)
{
    const QString filled = QString::fromLatin1(sheet).arg(first);
    // Without a second colour the %2 pass is skipped, since arg warns when no marker is left, as
    // after thinBorder.
    return second.isNull() ? filled : filled.arg(second);
}
