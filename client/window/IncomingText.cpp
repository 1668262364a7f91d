#include "window/IncomingText.h"

#include "console/SgrScanner.h"

#include <QRegularExpression>

#include <utility>

namespace {

bool isContinuation(char byte)
{
    return (static_cast<quint8>(byte) & 0xc0) == 0x80;
}

// Length of the character a UTF-8 lead byte starts; 0 for anything that starts none.
int sequenceLength(char byte)
{
    const auto code = static_cast<quint8>(byte);
    if (code >= 0xc2 && code <= 0xdf) {
        return 2;
    }
    if (code >= 0xe0 && code <= 0xef) {
        return 3;
    }
    if (code >= 0xf0 && code <= 0xf4) {
        return 4;
    }
    return 0;
}

// Where a character that the end of data cuts short begins, or -1.
int unfinishedCharacter(const QByteArray& data)
{
    const int size = data.size();
    for (int start = size - 1; start >= 0 && start >= size - 3; --start) {
        if (isContinuation(data.at(start))) {
            continue;
        }
        return size - start < sequenceLength(data.at(start)) ? start : -1;
    }
    return -1;
}

} // namespace

QString IncomingText::take(const char* bytes, int count)
{
    QByteArray data = std::exchange(pendingBytes, QByteArray());
    data.append(bytes, count);
    // Replacing searches with a matcher; most chunks hold no NUL at all.
    if (data.contains('\0')) {
        data.replace('\0', QByteArray());
    }
    const int character = unfinishedCharacter(data);
    if (character >= 0) {
        pendingBytes = data.mid(character);
        data.truncate(character);
    }
    QString text = std::exchange(pendingText, QString()) + QString::fromUtf8(data);
    int cut = SgrScanner::unfinishedStart(text, maxCarry);
    if (cut < 0) {
        cut = text.size();
    }
    // Colour changes at the very end wait as well, so they reach the console, the log and the
    // speech together with the text they colour.
    cut = SgrScanner::sequenceRunStart(text, cut, maxCarry);
    if (cut < text.size()) {
        pendingText = text.mid(cut);
        text.truncate(cut);
    }
    return text;
}

QString IncomingText::flush()
{
    QString rest = std::exchange(pendingText, QString()) + QString::fromUtf8(pendingBytes);
    pendingBytes.clear();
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
    if (text.contains(QChar(0x1b))) {
        text.remove(escapeSequence);
    }
    return text;
}
