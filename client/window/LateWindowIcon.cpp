#include "window/LateWindowIcon.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QThread>
#include <QWidget>

namespace {

// The largest icon a desktop shows; the window system is handed every pixel of the icon.
constexpr int iconSide = 256;

} // namespace

LateWindowIcon::LateWindowIcon(QWidget* window, const QString& picturePath)
    : QObject(window), window(window)
{
    reader.reset(QThread::create([this, picturePath] {
        // Scaled and converted here as well: the pixmap made from it on the GUI thread is then a
        // copy.
        picture = QImageReader(picturePath)
                      .read()
                      .scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
