#pragma once

#include <QString>

class QMainWindow;

namespace Ui {
class Vexto;
}

// Pours a theme's colours into the main window's style sheets: the window's own sheet first,
// then every menu, menu bar, check box, line edit and push button, then the console, the command
// box, the address and the port, each replacing what an earlier step set on it.
void setMainWindowSheets(QMainWindow& window, const Ui::Vexto& ui, const QString& foreground,
                         const QString& background);
