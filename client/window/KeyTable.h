#pragma once

#include <Qt>
#include <vector>

// Every key the client binds and the keys it leaves to screen readers, in one table: the window
// and the command box dispatch through it, and the help texts and the README's key list are made
// from it.

// Where a key acts.
enum class KeyPlace
{
    // The command box's own keys, pressed in it.
    CommandBox,
    // Keys the window acts on, wherever they are pressed; the command box lets them travel on,
    // and hands keypad keys over itself.
    Window,
    // The menu entries' shortcuts, which the form gives to its actions.
    Menu,
    // Taken by screen readers for themselves; the client binds nothing to them.
    ScreenReader,
};

enum class KeyAction
{
    None,
    SendLine,
    HistoryBack,
    HistoryForward,
    NewestHistory,
    OldestHistory,
    FreeButton,
    PageUp,
    PageDown,
    ConsoleStart,
    ConsoleEnd,
    ToggleSpeech,
    StopSpeech,
    SpeakLine,
    ReadingMode,
    Walk,
    OpenSettings,
    FeatureHelp,
    NavigationHelp,
    ScreenReaderKey,
};

// The modifiers that decide and which of them must be held; any other may be held or not.
struct KeyModifiers
{
    Qt::KeyboardModifiers counted;
    Qt::KeyboardModifiers held;

    bool operator==(const KeyModifiers& other) const
    {
        return counted == other.counted && held == other.held;
    }
};

struct KeyBinding
{
    KeyPlace place = KeyPlace::Window;
    int key = 0;
    KeyModifiers modifiers = {};
    KeyAction action = KeyAction::None;
    // FreeButton: the button, 1 … 10. SpeakLine: the line, 1 the newest, 10 the tenth newest.
    int number = 0;
    // Walk: the direction word sent.
    const char* word = nullptr;

    bool matches(int pressed, Qt::KeyboardModifiers modifiersHeld) const
    {
        return pressed == key && (modifiersHeld & modifiers.counted) == modifiers.held;
    }
};

const std::vector<KeyBinding>& keyTable();

// What a key does in the window; action None when nothing.
KeyBinding windowKey(int key, Qt::KeyboardModifiers modifiers);
// What a key pressed in the command box does: its own, else the window's, which travel on.
KeyBinding commandBoxKey(int key, Qt::KeyboardModifiers modifiers);

// Rows side by side with one action on one modifier pattern, which the help and the key list
// name together ("F1 … F10").
struct KeyGroup
{
    const KeyBinding* first;
    const KeyBinding* last;
};
std::vector<KeyGroup> keyGroups();
