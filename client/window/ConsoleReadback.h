#pragma once

#include "window/KeyTable.h"

class QTextConsole;

// Scrolls the console for a reading-back key (PageUp, PageDown, ConsoleStart, ConsoleEnd); any
// other action does nothing. The console follows new text again once the view is back at the
// bottom, whichever way.
void readBack(QTextConsole& console, KeyAction action);
