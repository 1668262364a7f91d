/*
 * Converts between raw bytes and readable text with percent escapes, one function for each
 * direction.
 */
#include "Bytes.h"

#include <QtGlobal>

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    // Marks a character that is no hex digit, including the terminating zero.
    return -1;
}
} // namespace

QByteArray bytes(const char* escaped)
{
    QByteArray result;
    for (const char* p = escaped; *p; ++p) {
        if (*p != '%') {
            result.append(*p);
            continue;
        }
        if (p[1] == '%') {
            result.append('%');
            ++p;
            continue;
        }
        const int high = hexValue(p[1]);
        // The second digit is read only after a valid first one, so a "%" at the end never reads
        // past the terminator.
        const int low = high < 0 ? -1 : hexValue(p[2]);
        if (low < 0) {
            qFatal("bytes(): malformed escape in \"%s\"", escaped);
        }
        result.append(static_cast<char>(high * 16 + low));
        p += 2;
    }
    return result;
}

QString escaped(const QByteArray& data)
{
    QString result;
    for (const char byte : data) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7F && byte != '%') {
            result.append(QLatin1Char(byte));
        } else {
            // The first "%" stays literal and "%1" is replaced: byte 0A gives "%0a", then "%0A".
            result.append(QStringLiteral("%%1").arg(code, 2, 16, QLatin1Char('0')).toUpper());
        }
    }
    return result;
}
