#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

namespace Enums {
Q_NAMESPACE
// Stored as User/mode and used as the index of the theme combo box.
enum class Themes
{
    dark = 0,
    light = 1,
    green = 2,
    bernstein = 3
};
Q_ENUM_NS(Themes)
} // namespace Enums

struct ThemeColors
{
    QString background;
    QString foreground;
};

// One theme: its number, its name in the settings dialog (translated there) and its colours.
struct Theme
{
    Enums::Themes id;
    const char* name;
    const char* background;
    const char* foreground;
};

// Every theme, in the order of its number: the settings dialog lists them so.
constexpr std::array<Theme, 4> themes = {{
    {Enums::Themes::dark, QT_TRANSLATE_NOOP("Settings", "Darkmode"), "rgb(58, 58, 58)",
     "rgb(235, 235, 235)"},
    {Enums::Themes::light, QT_TRANSLATE_NOOP("Settings", "Lightmode"), "rgb(235, 235, 235)",
     "rgb(0, 0, 0)"},
    {Enums::Themes::green, QT_TRANSLATE_NOOP("Settings", "grün monochrom"), "rgb(0, 0, 0)",
     "rgb(127, 255, 127)"},
    {Enums::Themes::bernstein, QT_TRANSLATE_NOOP("Settings", "bernstein"), "rgb(0, 0, 0)",
     "rgb(238, 160, 64)"},
}};

// The colours of a stored theme number; nothing for numbers outside the table.
std::optional<ThemeColors> themeColors(int mode);

// Style-sheet templates; %1 and %2 are filled as each window's setThemeColors says.
namespace ThemeSheet {
constexpr char window[] = "background-color: %1; color: %2;";
constexpr char selection[] = "selection-background-color: %1; selection-color: %2;";
constexpr char menuBar[] = "QMenuBar::item:selected{background: %1; color: %2;} "
                           "QMenuBar::item:pressed{background: %1; color: %2;}";
constexpr char checkBox[] = "QCheckBox::indicator{border: 1px solid; border-color: %1;} "
                            "QCheckBox::indicator:checked{background-color: %1;}";
constexpr char pushButton[] = "QPushButton{border: 2px solid; border-color: %1;} "
                              "QPushButton:hover{background-color: %1; color: %2;}";
constexpr char thinBorder[] = "border: 1px solid; border-color: %1;";
constexpr char commandBox[] = "font-size: 24px; border: 1px solid; border-color: %1; "
                              "selection-background-color: %1; selection-color: %2;";
constexpr char thinBorderSelection[] =
    "border: 1px solid; border-color: %1; selection-background-color: %1; selection-color: %2;";
constexpr char thickBorderSelection[] =
    "border: 2px solid; border-color: %1; selection-background-color: %1; selection-color: %2;";
constexpr char thickBorder[] = "border: 2px solid; border-color: %1;";

QString fill(const char* sheet, const QString& first, const QString& second = QString());
} // namespace ThemeSheet

// Sets the sheet on every descendant of root that is a T, found recursively.
template <class T> void setSheetOnAll(QWidget* root, const QString& sheet)
{
    for (T* widget : root->findChildren<T*>()) {
        widget->setStyleSheet(sheet);
    }
}
