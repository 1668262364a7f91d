#pragma once

#include <QString>

// False for text that no player typed as a password: the empty text (what a damaged stored
// value decrypts to), control characters (below U+0020 and U+007F) or U+FFFD, what a stored
// value decrypted with the wrong key turns into.
bool isReadablePassword(const QString& password);
