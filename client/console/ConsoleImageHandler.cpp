/*
 * Sizes and paints inline images for a text document's layout. Both steps fetch the picture
 * through imageOrPlaceholder: intrinsicSize works out the space from its natural size and the
 * format, and drawObject scales it into the rectangle it is given. The loaded image is not kept
 * here, so each call asks the document again; the placeholder alone is held between calls.
 */
#include "console/ConsoleImageHandler.h"

#include "console/EmbeddedResources.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int placeholderSize = 16;

QImage loadImage(QTextDocument* document, const QTextImageFormat& format)
{
    const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (resource.canConvert<QImage>()) {
        return resource.value<QImage>();
    }
    if (resource.canConvert<QPixmap>()) {
        return resource.value<QPixmap>().toImage();
    }
    QImage image;
    // Neither an image nor a pixmap: the bytes are decoded, and missing or unreadable data leaves
    // the image null, which makes the caller fall back.
    image.loadFromData(resource.toByteArray());
    return image;
}

// The size the format asks for; a missing side follows the image's proportions, but not past
// the largest side an image may have.
QSizeF requestedSize(const QTextImageFormat& format, const QSizeF& natural)
{
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    QSizeF size = natural;
    if (hasWidth && hasHeight) {
        size = QSizeF(format.width(), format.height());
    } else if (hasWidth && natural.width() > 0) {
        // A 400 by 200 image with just a width of 100 set becomes 200 * 100 / 400 = 50 high; the
        // check above keeps a zero width out of the division.
        size = QSizeF(format.width(), natural.height() * format.width() / natural.width());
    } else if (hasHeight && natural.height() > 0) {
        size = QSizeF(natural.width() * format.height() / natural.height(), format.height());
    }
    // Sizes the format gives in full are capped too; one factor for both sides keeps their
    // proportions.
    const qreal largest = std::max(size.width(), size.height());
    if (largest > EmbeddedResources::maxImageSide) {
        size *= EmbeddedResources::maxImageSide / largest;
    }
    return size;
}

} // namespace

ConsoleImageHandler::ConsoleImageHandler(QObject* parent) : QObject(parent) {}

QImage ConsoleImageHandler::imageOrPlaceholder(QTextDocument* document,
                                               const QTextImageFormat& format)
{
    const QImage image = loadImage(document, format);
    if (!image.isNull()) {
        return image;
    }
    // Made at the first failed load, then reused.
    if (placeholder.isNull()) {
        placeholder = QApplication::style()
                          ->standardIcon(QStyle::SP_FileIcon)
                          .pixmap(placeholderSize, placeholderSize)
                          .toImage();
    }
    return placeholder;
}

QSizeF ConsoleImageHandler::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    const QImage loaded = imageOrPlaceholder(document, image);
    // Pixels become layout units here: 200 pixels at a ratio of 2 count as 100.
    return requestedSize(image, QSizeF(loaded.size()) / loaded.devicePixelRatio());
}

void ConsoleImageHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document,
                                     int, const QTextFormat& format)
{
    painter->drawImage(rect, imageOrPlaceholder(document, format.toImageFormat()));
}
