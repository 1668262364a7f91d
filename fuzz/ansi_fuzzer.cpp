// Feeds arbitrary text, in chunks, through the ANSI renderer into a real console document.
#include "console/QTextConsole.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

QTextConsole* console = nullptr;
int inputsSinceClear = 0;
constexpr int inputsPerDocument = 200; // keeps the document, and memory, bounded

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    console = new QTextConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (++inputsSinceClear == inputsPerDocument) {
        console->clear();
        inputsSinceClear = 0;
    }
    // The first byte chooses where the text is split into two chunks.
    const int split = size > 0 ? data[0] : 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    console->appendAnsiText(text.left(split));
    console->appendAnsiText(text.mid(split));
    return 0;
}
