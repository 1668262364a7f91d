#pragma once

#include <QImage>
#include <QObject>
#include <QTextObjectInterface>

// Sizes and draws the images of rich text in the console, such as those of the news. An image
// the document cannot load is shown as a file icon of the size asked for, as Qt's own text
// browser does.
class ConsoleImageHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit ConsoleImageHandler(QObject* parent);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    QImage imageOrPlaceholder(QTextDocument* document, const QTextImageFormat& format);

    QImage placeholder;
};
