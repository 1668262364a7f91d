#pragma once

#include <QString>

// The text of one received chunk: the bytes up to the first NUL, decoded as UTF-8
// (invalid sequences become U+FFFD).
QString chunkText(const char* bytes, int count);

// Removes ESC [ digits/semicolons letter sequences, as written to the session log.
QString withoutEscapeSequences(QString text);
