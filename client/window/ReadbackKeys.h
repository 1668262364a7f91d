#pragma once

#include <Qt>

// Keys that scroll the console from the keyboard while the command box keeps the focus.
enum class ReadbackKey
{
    None,
    PageUp,
    PageDown,
    Start,
    End,
};

// Page Up / Page Down, also with Shift, and Ctrl+Home / Ctrl+End. The line keeps Home, End and
// every other key, and keypad keys (NumLock off included) stay keypad keys.
ReadbackKey readbackKey(int key, Qt::KeyboardModifiers modifiers);
