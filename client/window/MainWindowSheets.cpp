/*
 * Fills style sheet templates with a theme's two colours and sets them on the window and its
 * widgets, general sheets first, so that a widget set by name afterwards keeps its own sheet.
 */
#include "window/MainWindowSheets.h"
#include "ui_Vexto.h"

#include "themes/Themes.h"

void setMainWindowSheets(QMainWindow& window, const Ui::Vexto& ui, const QString& foreground,
                         const QString& background)
{
    using ThemeSheet::fill;
    // The window template takes the background first; the templates with two colours below take
    // the foreground first.
    window.setStyleSheet(fill(ThemeSheet::window, background, foreground));
    setSheetOnAll<QMenu>(&window, fill(ThemeSheet::selection, foreground, background));
    setSheetOnAll<QMenuBar>(&window, fill(ThemeSheet::menuBar, foreground, background));
    setSheetOnAll<QCheckBox>(&window, fill(ThemeSheet::checkBox, foreground));
    setSheetOnAll<QLineEdit>(&window, fill(ThemeSheet::selection, foreground, background));
    setSheetOnAll<QPushButton>(&window, fill(ThemeSheet::pushButton, foreground, background));
    ui.txtConsole->setStyleSheet(fill(ThemeSheet::thinBorder, foreground));
    ui.cbCmd->setStyleSheet(fill(ThemeSheet::commandBox, foreground, background));
    ui.txtAddr->setStyleSheet(fill(ThemeSheet::thinBorder, foreground));
    ui.sbPort->setStyleSheet(fill(ThemeSheet::thinBorderSelection, foreground, background));
}
