#include "window/LateWindowIcon.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QThread>
#include <QWidget>

LateWindowIcon::LateWindowIcon(QWidget* window, const QString& picturePath)
    : QObject(window), window(window)
{
    reader.reset(QThread::create([this, picturePath] {
        // Converted here as well: the pixmap made from it on the GUI thread is then a copy.
        picture =
            QImageReader(picturePath).read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }));
    connect(reader.get(), &QThread::finished, this, &LateWindowIcon::giveIcon);
    reader->start();
}

LateWindowIcon::~LateWindowIcon()
{
    reader->wait();
}

void LateWindowIcon::giveIcon()
{
    if (!picture.isNull()) {
        window->setWindowIcon(QIcon(QPixmap::fromImage(std::move(picture))));
    }
}
