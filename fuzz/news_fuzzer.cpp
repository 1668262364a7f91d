// Feeds arbitrary bytes to what judges news before the console sees it: the shape check of
// the HTML, and the decoding of an embedded image from a data: URL made of the same bytes.
#include "console/EmbeddedResources.h"
#include "info/NewsShape.h"

#include <QGuiApplication>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {
QGuiApplication* application = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    NewsShape::isShowable(bytes);
    EmbeddedResources::dataImage(
        QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64())));
    EmbeddedResources::dataImage(QUrl(QString::fromUtf8(bytes)));
    return 0;
}
