/*
 * Holds the fixed list of key bindings and looks keys up in it by place, key code and modifiers.
 * Both lookups go through firstMatch(), which scans the rows in order: windowKey() searches the
 * window's rows alone, while commandBoxKey() tries the box's rows first and falls back to the
 * window's. Menu and screen reader rows are found by neither lookup; they serve those who read the
 * whole table through keyTable() or keyGroups(). The rows do not change after start-up, so
 * references and pointers to them stay valid while the program runs.
 */
#include "window/KeyTable.h"

namespace {

constexpr KeyPlace box = KeyPlace::CommandBox;
constexpr KeyPlace window = KeyPlace::Window;
constexpr KeyPlace menu = KeyPlace::Menu;
constexpr KeyPlace screenReader = KeyPlace::ScreenReader;

constexpr Qt::KeyboardModifiers every = Qt::KeyboardModifierMask;
// Counts nothing, so matches() compares an empty set with an empty set and accepts the key
// whatever is held.
constexpr KeyModifiers anyModifiers = {Qt::NoModifier, Qt::NoModifier};
// Counts every modifier and wants none: Escape matches, Shift+Escape does not, and neither would a
// key that carries the keypad modifier.
constexpr KeyModifiers alone = {every, Qt::NoModifier};
// Takes Shift out of the counted set: Page Up and Shift+Page Up match, Ctrl+Page Up fails because
// Ctrl is still counted.
constexpr KeyModifiers shiftOrAlone = {every & ~Qt::ShiftModifier, Qt::NoModifier};
// Since the keypad modifier is counted too, Ctrl+1 on the top row fits this pattern, while Ctrl+1
// on the keypad holds Ctrl and keypad, does not fit and goes to the keypadCtrl row. That keeps
// speaking a line and walking apart although both use Key_1.
constexpr KeyModifiers ctrl = {every, Qt::ControlModifier};
constexpr KeyModifiers ctrlShift = {every, Qt::ControlModifier | Qt::ShiftModifier};
// Keypad digits (NumLock on) carry the keypad modifier. With Ctrl they walk down, with Alt and
// not Ctrl up; Shift changes nothing.
constexpr Qt::KeyboardModifiers walkModifiers =
    Qt::KeypadModifier | Qt::ControlModifier | Qt::AltModifier;
constexpr KeyModifiers keypad = {walkModifiers, Qt::KeypadModifier};
// Alt is left uncounted, so Ctrl+Alt with keypad 8 still matches here and sends "nordunten";
// keypadAlt counts Ctrl and rejects it, so the two never both match.
constexpr KeyModifiers keypadCtrl = {Qt::KeypadModifier | Qt::ControlModifier,
                                     Qt::KeypadModifier | Qt::ControlModifier};
constexpr KeyModifiers keypadAlt = {walkModifiers, Qt::KeypadModifier | Qt::AltModifier};

// No key on two rows that compete (the command box's own keys win over the window's there), and
// none on AltGr (Ctrl+Alt) with a letter or a top-row key, which types a character.
const std::vector<KeyBinding> rows = {
    {box, Qt::Key_Return, anyModifiers, KeyAction::SendLine},
    {box, Qt::Key_Enter, anyModifiers, KeyAction::SendLine},
    {box, Qt::Key_Up, anyModifiers, KeyAction::HistoryBack},
    {box, Qt::Key_Down, anyModifiers, KeyAction::HistoryForward},

    {window, Qt::Key_Up, anyModifiers, KeyAction::NewestHistory},
    {window, Qt::Key_Down, anyModifiers, KeyAction::OldestHistory},
    {window, Qt::Key_F1, anyModifiers, KeyAction::FreeButton, 1},
    {window, Qt::Key_F2, anyModifiers, KeyAction::FreeButton, 2},
    {window, Qt::Key_F3, anyModifiers, KeyAction::FreeButton, 3},
    {window, Qt::Key_F4, anyModifiers, KeyAction::FreeButton, 4},
    {window, Qt::Key_F5, anyModifiers, KeyAction::FreeButton, 5},
    {window, Qt::Key_F6, anyModifiers, KeyAction::FreeButton, 6},
    {window, Qt::Key_F7, anyModifiers, KeyAction::FreeButton, 7},
    {window, Qt::Key_F8, anyModifiers, KeyAction::FreeButton, 8},
    {window, Qt::Key_F9, anyModifiers, KeyAction::FreeButton, 9},
    {window, Qt::Key_F10, anyModifiers, KeyAction::FreeButton, 10},

    // Reading back while typing: the line keeps Home, End and Ctrl+Page Up / Down.
    {window, Qt::Key_PageUp, shiftOrAlone, KeyAction::PageUp},
    {window, Qt::Key_PageDown, shiftOrAlone, KeyAction::PageDown},
    {window, Qt::Key_Home, ctrl, KeyAction::ConsoleStart},
    {window, Qt::Key_End, ctrl, KeyAction::ConsoleEnd},

    {window, Qt::Key_V, ctrlShift, KeyAction::ToggleSpeech},
    {window, Qt::Key_Escape, alone, KeyAction::StopSpeech},
    {window, Qt::Key_1, ctrl, KeyAction::SpeakLine, 1},
    {window, Qt::Key_2, ctrl, KeyAction::SpeakLine, 2},
    {window, Qt::Key_3, ctrl, KeyAction::SpeakLine, 3},
    {window, Qt::Key_4, ctrl, KeyAction::SpeakLine, 4},
    {window, Qt::Key_5, ctrl, KeyAction::SpeakLine, 5},
    {window, Qt::Key_6, ctrl, KeyAction::SpeakLine, 6},
    {window, Qt::Key_7, ctrl, KeyAction::SpeakLine, 7},
    {window, Qt::Key_8, ctrl, KeyAction::SpeakLine, 8},
    {window, Qt::Key_9, ctrl, KeyAction::SpeakLine, 9},
    {window, Qt::Key_0, ctrl, KeyAction::SpeakLine, 10},
    {window, Qt::Key_L, ctrlShift, KeyAction::ReadingMode},

    // Keypad 5 alone sends nothing.
    {window, Qt::Key_1, keypad, KeyAction::Walk, 0, "suedwesten"},
    {window, Qt::Key_2, keypad, KeyAction::Walk, 0, "sueden"},
    {window, Qt::Key_3, keypad, KeyAction::Walk, 0, "suedosten"},
    {window, Qt::Key_4, keypad, KeyAction::Walk, 0, "westen"},
    {window, Qt::Key_6, keypad, KeyAction::Walk, 0, "osten"},
    {window, Qt::Key_7, keypad, KeyAction::Walk, 0, "nordwesten"},
    {window, Qt::Key_8, keypad, KeyAction::Walk, 0, "norden"},
    {window, Qt::Key_9, keypad, KeyAction::Walk, 0, "nordosten"},
    {window, Qt::Key_1, keypadCtrl, KeyAction::Walk, 0, "suedwestunten"},
    {window, Qt::Key_2, keypadCtrl, KeyAction::Walk, 0, "suedunten"},
    {window, Qt::Key_3, keypadCtrl, KeyAction::Walk, 0, "suedostunten"},
    {window, Qt::Key_4, keypadCtrl, KeyAction::Walk, 0, "westunten"},
    {window, Qt::Key_5, keypadCtrl, KeyAction::Walk, 0, "unten"},
    {window, Qt::Key_6, keypadCtrl, KeyAction::Walk, 0, "ostunten"},
    {window, Qt::Key_7, keypadCtrl, KeyAction::Walk, 0, "nordwestunten"},
    {window, Qt::Key_8, keypadCtrl, KeyAction::Walk, 0, "nordunten"},
    {window, Qt::Key_9, keypadCtrl, KeyAction::Walk, 0, "nordostunten"},
    {window, Qt::Key_1, keypadAlt, KeyAction::Walk, 0, "suedwestoben"},
    {window, Qt::Key_2, keypadAlt, KeyAction::Walk, 0, "suedoben"},
    {window, Qt::Key_3, keypadAlt, KeyAction::Walk, 0, "suedostoben"},
    {window, Qt::Key_4, keypadAlt, KeyAction::Walk, 0, "westoben"},
    {window, Qt::Key_5, keypadAlt, KeyAction::Walk, 0, "oben"},
    {window, Qt::Key_6, keypadAlt, KeyAction::Walk, 0, "ostoben"},
    {window, Qt::Key_7, keypadAlt, KeyAction::Walk, 0, "nordwestoben"},
    {window, Qt::Key_8, keypadAlt, KeyAction::Walk, 0, "nordoben"},
    {window, Qt::Key_9, keypadAlt, KeyAction::Walk, 0, "nordostoben"},

    {menu, Qt::Key_S, ctrl, KeyAction::OpenSettings},
    {menu, Qt::Key_F11, alone, KeyAction::FeatureHelp},
    {menu, Qt::Key_F12, alone, KeyAction::NavigationHelp},

    // NVDA's, JAWS's and Orca's desktop key, and Orca's key in its laptop layout, which leaves
    // the keypad to walking.
    {screenReader, Qt::Key_Insert, anyModifiers, KeyAction::ScreenReaderKey},
    {screenReader, Qt::Key_CapsLock, anyModifiers, KeyAction::ScreenReaderKey},
};

// Returns a copy of the first fitting row. Without one the result is a default KeyBinding, whose
// action None is the sign for no match.
KeyBinding firstMatch(KeyPlace place, int key, Qt::KeyboardModifiers modifiers)
{
    for (const KeyBinding& row : rows) {
        if (row.place == place && row.matches(key, modifiers)) {
            return row;
        }
    }
    return {};
}

} // namespace

const std::vector<KeyBinding>& keyTable()
{
    return rows;
}

KeyBinding windowKey(int key, Qt::KeyboardModifiers modifiers)
{
    return firstMatch(window, key, modifiers);
}

KeyBinding commandBoxKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The box's row wins: Up gives HistoryBack here, although the window's own Up row would give
    // NewestHistory. F1 has no box row and gives the window's FreeButton 1.
    const KeyBinding own = firstMatch(box, key, modifiers);
    return own.action != KeyAction::None ? own : windowKey(key, modifiers);
}

// Walks the rows once and stretches the last group while action and modifier pattern stay the
// same, so the order of the rows decides the grouping. F1 to F10 become one group, whereas the
// Walk rows become three, one for each keypad pattern. Place is not compared, and the pointers
// lead into rows, not into copies.
std::vector<KeyGroup> keyGroups()
{
    std::vector<KeyGroup> groups;
    for (const KeyBinding& row : rows) {
        if (!groups.empty() && groups.back().last->action == row.action &&
            groups.back().last->modifiers == row.modifiers) {
            groups.back().last = &row;
        } else {
            groups.push_back({&row, &row});
        }
    }
    return groups;
}
