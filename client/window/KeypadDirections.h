#pragma once

#include <QString>
#include <Qt>

// The direction word a keypad key sends, or an empty text when it sends nothing.
QString keypadDirection(int key, Qt::KeyboardModifiers modifiers);
