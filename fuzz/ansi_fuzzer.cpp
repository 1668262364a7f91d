// Feeds arbitrary bytes, in two chunks, through the chunk reader, the escape sequence reader
// and the colour codes, as the console gets them; no widgets, no application object.
#include "console/EscapeSequenceReader.h"
#include "console/SgrCodes.h"
#include "session/IncomingText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// What every SGR sequence in the text does, as the console would read them.
class Colours : public EscapeSequenceHandler
{
public:
    void print(QStringView) override {}
    void execute(QStringView) override {}
    void csiDispatch(QStringView parameters, QStringView intermediates, QChar final) override
    {
        if (final == QLatin1Char('m') && intermediates.isEmpty()) {
            bright = SgrCodes::change(parameters, bright).bright;
        }
    }
    void escDispatch(QStringView, QChar) override {}
    void oscDispatch(QStringView) override {}
    void dcsDispatch(QStringView, QStringView, QChar, QStringView) override {}

private:
    bool bright = false;
};

void scan(const QString& text)
{
    Colours colours;
    EscapeSequenceReader(colours).read(text);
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
