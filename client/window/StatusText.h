#pragma once

#include <QString>

// A text of the client's own as the status bar shows it: without the "\n<Vexto> " that
// begins it in the console, wherever that occurs.
QString statusBarText(QString text);
