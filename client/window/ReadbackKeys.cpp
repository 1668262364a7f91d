/*
 * Maps key presses to scroll actions. Shift is disregarded for the page keys only: Shift+PageUp
 * still scrolls, while Ctrl+Shift+Home does not match.
 */
#include "window/ReadbackKeys.h"

ReadbackKey readbackKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Keypad keys carry the keypad modifier, so none of them matches.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_PageUp:
        return held == Qt::NoModifier ? ReadbackKey::PageUp : ReadbackKey::None;
    case Qt::Key_PageDown:
        return held == Qt::NoModifier ? ReadbackKey::PageDown : ReadbackKey::None;
    case Qt::Key_Home:
        // Home and End need Ctrl, which leaves the plain keys to the line being edited.
        return modifiers == Qt::ControlModifier ? ReadbackKey::Start : ReadbackKey::None;
    case Qt::Key_End:
        return modifiers == Qt::ControlModifier ? ReadbackKey::End : ReadbackKey::None;
    default:
        return ReadbackKey::None;
    }
}
