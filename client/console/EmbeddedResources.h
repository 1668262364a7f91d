#pragma once

#include <QImage>
#include <QVariant>

class QUrl;

// What rich text from the network may load: images embedded in the text as data: URLs, within
// caps, and nothing else. No file, pipe, device or address is ever opened for it.
class EmbeddedResources
{
public:
    // Decoded bytes of one embedded image.
    static constexpr int maxImageBytes = 256 * 1024;
    // A small file may still unpack into a huge picture; many of them into more.
    static constexpr int maxImageSide = 2048;
    static constexpr qint64 maxImagePixels = qint64(maxImageSide) * maxImageSide;
    static constexpr qint64 maxTotalPixels = 2 * maxImagePixels;

    // The answer a document gets when it asks for a resource. Never a null value: a document
    // left without an answer goes and looks for the resource in the file system itself.
    QVariant load(int type, const QUrl& url);

    // The picture of a data: URL; a null image when the URL is none, or its picture is no PNG,
    // JPEG, GIF or BMP, holds more than maxImageBytes or more than maxPixels, or is wider or
    // higher than maxImageSide.
    static QImage dataImage(const QUrl& url, qint64 maxPixels = maxImagePixels);

private:
    qint64 pixelsLeft = maxTotalPixels;
};
