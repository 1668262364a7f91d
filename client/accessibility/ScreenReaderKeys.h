#pragma once

#include <Qt>

// Keys for playing with a screen reader, pressed in the command box. None of them is taken by
// the function keys, Ctrl+S, the keypad, the command box's own keys, AltGr (Ctrl+Alt) or the
// screen readers' Insert and CapsLock.
struct ScreenReaderKey
{
    enum class Action
    {
        None,
        ToggleSpeech, // Ctrl+Shift+V
        StopSpeech,   // Escape
        ReadingMode,  // Ctrl+Shift+L
        SpeakLine,    // Ctrl+1 … Ctrl+9, Ctrl+0 on the top row
    };
    static constexpr int lastLineKeys = 10;

    Action action = Action::None;
    // For SpeakLine: 1 is the newest line, 10 (Ctrl+0) the tenth newest.
    int line = 0;
};

ScreenReaderKey screenReaderKey(int key, Qt::KeyboardModifiers modifiers);
