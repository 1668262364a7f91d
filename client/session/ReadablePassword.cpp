/*
 * Walks a decrypted password by UTF-16 units and gives up at the first one that cannot be typed.
 */
#include "session/ReadablePassword.h"

bool isReadablePassword(const QString& password)
{
    if (password.isEmpty()) {
        return false;
    }
    for (const QChar c : password) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7f || c == QChar::ReplacementCharacter) {
            return false;
        }
    }
    return true;
}
