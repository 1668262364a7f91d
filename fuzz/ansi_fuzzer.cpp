// Feeds arbitrary bytes, in two chunks, through the chunk reader and the colour sequence
// scanner, as the console gets them; no widgets, no application object.
#include "console/SgrScanner.h"
#include "window/IncomingText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every sequence in the text, and what it does, as the console would read them.
void scan(const QString& text)
{
    int end = -1;
    bool bright = false;
    for (int start = SgrScanner::nextSequence(text, 0, end); start >= 0;
         start = SgrScanner::nextSequence(text, end + 1, end)) {
        if (end <= start || text.at(end) != QLatin1Char('m')) {
            std::abort();
        }
        bright =
            SgrScanner::change(QStringView(text).mid(start + 2, end - start - 2), bright).bright;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const int count = static_cast<int>(size);
    // The first byte chooses where the bytes are split into two chunks.
    const int split = count > 0 ? qMin<int>(data[0], count) : 0;
    IncomingText incoming;
    const QString first = incoming.take(bytes, split);
    const QString second = incoming.take(bytes + split, count - split);
    const QString rest = incoming.flush();
    scan(first);
    scan(second);
    scan(rest);
    // However the bytes are cut, together they read as the whole.
    QByteArray whole(bytes, count);
    whole.replace('\0', QByteArray());
    if (first + second + rest != QString::fromUtf8(whole)) {
        std::abort();
    }
    return 0;
}
