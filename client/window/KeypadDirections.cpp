/*
 * Looks up the word for a keypad digit in a table with one row per key and one column per
 * modifier.
 */
#include "window/KeypadDirections.h"

namespace {

struct Directions
{
    const char* alone;
    const char* withCtrl;
    const char* withAlt;
};

// Indexed by keypad digit 1 … 9.
constexpr Directions table[] = {
    {"suedwesten", "suedwestunten", "suedwestoben"},
    {"sueden", "suedunten", "suedoben"},
    {"suedosten", "suedostunten", "suedostoben"},
    {"westen", "westunten", "westoben"},
    {"", "unten", "oben"},
    {"osten", "ostunten", "ostoben"},
    {"nordwesten", "nordwestunten", "nordwestoben"},
    {"norden", "nordunten", "nordoben"},
    {"nordosten", "nordostunten", "nordostoben"},
};

} // namespace

QString keypadDirection(int key, Qt::KeyboardModifiers modifiers)
{
    // The range check also guards the table index; digits of the number row lack the keypad
    // modifier and give an empty text.
    if (!(modifiers & Qt::KeypadModifier) || key < Qt::Key_1 || key > Qt::Key_9) {
        return QString();
    }
    // The digit key codes are consecutive, so Key_7 gives index 6, the "nordwesten" row.
    const Directions& row = table[key - Qt::Key_1];
    // With Ctrl and Alt both held, Ctrl wins.
    if (modifiers & Qt::ControlModifier) {
        return QString::fromLatin1(row.withCtrl);
    }
    if (modifiers & Qt::AltModifier) {
        return QString::fromLatin1(row.withAlt);
    }
    return QString::fromLatin1(row.alone);
}
