/*
 * Maps a key press to a screen reader action by comparing the modifiers exactly, so one extra
 * modifier yields Action::None.
 */
#include "accessibility/ScreenReaderKeys.h"

ScreenReaderKey screenReaderKey(int key, Qt::KeyboardModifiers modifiers)
{
    using Action = ScreenReaderKey::Action;
    // Keypad keys carry the keypad modifier and AltGr carries Alt, so neither matches.
    const Qt::KeyboardModifiers controlShift = Qt::ControlModifier | Qt::ShiftModifier;
    if (modifiers == Qt::ControlModifier && key >= Qt::Key_0 && key <= Qt::Key_9) {
        return {Action::SpeakLine,
                key == Qt::Key_0 ? ScreenReaderKey::lastLineKeys : key - Qt::Key_0};
    }
    if (modifiers == controlShift && key == Qt::Key_V) {
        return {Action::ToggleSpeech};
    }
    if (modifiers == controlShift && key == Qt::Key_L) {
        return {Action::ReadingMode};
    }
    if (modifiers == Qt::NoModifier && key == Qt::Key_Escape) {
        return {Action::StopSpeech};
    }
    return {};
}
