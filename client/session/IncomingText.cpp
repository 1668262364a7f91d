#include "session/IncomingText.h"

#include "console/EscapeSequenceReader.h"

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

constexpr QChar escape(0x1b);

// The chunk reader only looks where sequences begin and end.
class NoHandler : public EscapeSequenceHandler
{
public:
    void print(QStringView) override {}
    void execute(QStringView) override {}
    void csiDispatch(QStringView, QStringView, QChar) override {}
    void escDispatch(QStringView, QChar) override {}
    void oscDispatch(QStringView) override {}
    void dcsDispatch(QStringView, QStringView, QChar, QStringView) override {}
};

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
    if (!text.contains(escape)) {
        return text;
    }
    NoHandler nothing;
    const EscapeSequenceReader::Progress read = EscapeSequenceReader(nothing).readComplete(text);
    // Sequences at the very end wait as well, so colour changes reach the console, the log
    // and the speech together with the text they colour.
    const int cut = text.size() - read.afterText <= maxCarry ? read.afterText : read.complete;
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
