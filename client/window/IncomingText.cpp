#include "window/IncomingText.h"

#include <QRegularExpression>

#include <cstring>

QString chunkText(const char* bytes, int count)
{
    const void* nul = std::memchr(bytes, '\0', static_cast<size_t>(count));
    const int length = nul ? static_cast<int>(static_cast<const char*>(nul) - bytes) : count;
    return QString::fromUtf8(bytes, length);
}

QString withoutEscapeSequences(QString text)
{
    static const QRegularExpression escape(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]"));
    if (text.contains(QChar(0x1b)))
        text.remove(escape);
    return text;
}
