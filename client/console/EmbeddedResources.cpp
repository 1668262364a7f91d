/*
 * Turns data: URLs into images and answers other requests with an empty value. Cheap checks come
 * first: the URL's form, the number of bytes, then the format and size the reader reports, and
 * decoding comes last. `load` also keeps a budget of pixels across its calls on one object.
 */
#include "console/EmbeddedResources.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr char dataScheme[] = "data";
constexpr char base64Suffix[] = ";base64";
// Formats whose readers touch nothing but the bytes they are given.
constexpr std::array<const char*, 4> imageFormats = {"png", "jpeg", "gif", "bmp"};

bool isAllowedFormat(const QByteArray& format)
{
    for (const char* allowed : imageFormats) {
        if (format == allowed) {
            return true;
        }
    }
    return false;
}

// The bytes a data: URL carries, or nothing when it is none.
std::optional<QByteArray> dataPayload(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String(dataScheme), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const QByteArray encoded = url.toEncoded(QUrl::RemoveScheme);
    // The split comes before percent-decoding, so an escaped comma in the header is not taken for
    // the separator.
    const int comma = encoded.indexOf(',');
    if (comma < 0) {
        return std::nullopt;
    }
    const QByteArray header = QByteArray::fromPercentEncoding(encoded.left(comma)).trimmed();
    const QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    if (header.toLower().endsWith(base64Suffix)) {
        return QByteArray::fromBase64(payload);
    }
    return payload;
}

// Not null, so the document takes it as the answer; neither an image nor a style sheet.
QVariant nothing()
{
    return QVariant(QString(0, QChar()));
}

} // namespace

QImage EmbeddedResources::dataImage(const QUrl& url, qint64 maxPixels)
{
    std::optional<QByteArray> bytes = dataPayload(url);
    if (!bytes || bytes->size() > maxImageBytes) {
        return {};
    }
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader finds the format from the bytes; the media type named in the URL is not
    // consulted.
    if (!isAllowedFormat(reader.format())) {
        return {};
    }
    // Asked before `read`, so that a picture over the limits is turned away before it is unpacked.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxImageSide || size.height() > maxImageSide ||
        qint64(size.width()) * size.height() > maxPixels) {
        return {};
    }
    return reader.read();
}

QVariant EmbeddedResources::load(int type, const QUrl& url)
{
    if (type == QTextDocument::ImageResource) {
        // The budget lowers the cap for later images: after two of 2048 by 2048 nothing is left,
        // and a third is refused.
        const QImage image = dataImage(url, std::min(maxImagePixels, pixelsLeft));
        if (!image.isNull()) {
            pixelsLeft -= qint64(image.width()) * image.height();
            return image;
        }
    }
    return nothing();
}
