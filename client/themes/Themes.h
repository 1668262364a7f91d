#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <optional>

class QSettings;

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

// The colours of a stored theme number; nothing for numbers outside the enumeration.
std::optional<ThemeColors> themeColors(int mode);

// Reads User/mode (absent or non-numeric is 0) and returns its colours.
std::optional<ThemeColors> storedThemeColors(QSettings& settings);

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
