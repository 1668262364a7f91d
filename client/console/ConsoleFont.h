#pragma once

#include <QFont>

// The game console's font: the bundled Consolas at 13 points, unshaped.
QFont consoleFont();
