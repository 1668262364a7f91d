#include "window/IncomingText.h"

#include <QRegularExpression>

namespace {

constexpr char escape = '\x1b';

bool isParameter(char byte)
{
    return (byte >= '0' && byte <= '9') || byte == ';';
}

bool isContinuation(char byte)
{
    return (static_cast<quint8>(byte) & 0xc0) == 0x80;
}

// Length of the character a UTF-8 lead byte starts; 0 for anything that starts none.
int sequenceLength(char byte)
{
    const auto code = static_cast<quint8>(byte);
    if (code >= 0xc2 && code <= 0xdf)
        return 2;
    if (code >= 0xe0 && code <= 0xef)
        return 3;
    if (code >= 0xf0 && code <= 0xf4)
        return 4;
    return 0;
}

// Where a character that the end of data cuts short begins, or -1.
int unfinishedCharacter(const QByteArray& data)
{
    const int size = data.size();
    for (int start = size - 1; start >= 0 && start >= size - 3; --start) {
        if (isContinuation(data.at(start)))
            continue;
        return size - start < sequenceLength(data.at(start)) ? start : -1;
    }
    return -1;
}

// Where an ESC [ digits/semicolons sequence without its final letter begins, or -1; only
// within the last maxCarry bytes.
int unfinishedEscape(const QByteArray& data)
{
    const int from = qMax(0, data.size() - IncomingText::maxCarry);
    const int start = data.lastIndexOf(escape);
    if (start < from)
        return -1;
    for (int i = start + 1; i < data.size(); ++i) {
        const char byte = data.at(i);
        const bool fits = i == start + 1 ? byte == '[' : isParameter(byte);
        if (!fits)
            return -1;
    }
    return start;
}

// Where the run of complete ESC [ parameters m sequences that ends at end begins (end when
// none does), taking no more than fits into the carry.
int formatRunStart(const QByteArray& data, int end)
{
    int start = end;
    for (;;) {
        if (start < 1 || data.at(start - 1) != 'm')
            return start;
        int i = start - 2;
        while (i >= 0 && isParameter(data.at(i)))
            --i;
        if (i == start - 2 || i < 1 || data.at(i) != '[' || data.at(i - 1) != escape ||
            data.size() - (i - 1) > IncomingText::maxCarry)
            return start;
        start = i - 1;
    }
}

} // namespace

QString IncomingText::take(const char* bytes, int count)
{
    QByteArray data = pending;
    data.append(bytes, count);
    // Replacing searches with a matcher; most chunks hold no NUL at all.
    if (data.contains('\0'))
        data.replace('\0', QByteArray());
    int cut = unfinishedEscape(data);
    if (cut < 0)
        cut = unfinishedCharacter(data);
    if (cut < 0)
        cut = data.size();
    // A colour change with no text after it would be lost: the console takes the format of
    // a chunk from the text it inserted last. It goes in front of the text it is for.
    cut = formatRunStart(data, cut);
    if (cut == data.size()) {
        pending.clear();
        return QString::fromUtf8(data);
    }
    pending = data.mid(cut);
    return QString::fromUtf8(data.constData(), cut);
}

QString IncomingText::flush()
{
    const QString rest = QString::fromUtf8(pending);
    pending.clear();
    return rest;
}

bool MarkerWatch::foundIn(const QString& chunk)
{
    // A marker that starts in the tail ends within the chunk's first characters; the chunk
    // itself is searched where it lies, not copied behind the tail.
    const int kept = marker.size() - 1;
    const bool found = chunk.contains(marker) || (tail + chunk.leftRef(kept)).contains(marker);
    // Shorter than the marker, so a marker found once is not found again in the next chunk.
    tail = chunk.size() >= kept ? chunk.right(kept) : (tail + chunk).right(kept);
    return found;
}

QString withoutEscapeSequences(QString text)
{
    static const QRegularExpression escapeSequence(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]"));
    if (text.contains(QChar(0x1b)))
        text.remove(escapeSequence);
    return text;
}
