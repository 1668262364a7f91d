// Feeds arbitrary bytes to the telnet parser in two reads; the first input byte picks where the
// input is split. Then escapes the text it produced, as if it were sent back.
#include "telnet/TelnetProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
// The text buffer is exactly as large as the read, so the sanitizer sees any overrun.
QByteArray parseRead(TelnetProtocol& protocol, const char* data, int len)
{
    std::vector<char> text(static_cast<size_t>(len));
    const int count = protocol.parseInput(data, len, text.data());
    if (count < 0 || count > len) {
        std::abort();
    }
    return QByteArray(text.data(), count);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 20) {
        return 0;
    }
    const auto* input = reinterpret_cast<const char*>(data + 1);
    const int len = static_cast<int>(size - 1);
    const int split = data[0] % (len + 1);

    bool parsing = true;
    TelnetProtocol protocol({
        [&parsing](const char* out, int outLen) {
            // While parsing, everything written is a telnet command.
            if (outLen <= 0 || (parsing && static_cast<uint8_t>(out[0]) != 255)) {
                std::abort();
            }
        },
        [] { return true; },
        [] {},
        [](bool) {},
        [&len](int textLength) {
            // A prompt ends within the text of the read being parsed.
            if (textLength < 0 || textLength > len) {
                std::abort();
            }
        },
    });
    QByteArray text = parseRead(protocol, input, split);
    text += parseRead(protocol, input + split, len - split);
    parsing = false;
    protocol.writeEscaped(text);
    return 0;
}
