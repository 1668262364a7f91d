#include "window/ConsoleSizeWatch.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

ConsoleSizeWatch::ConsoleSizeWatch(QTextEdit* console)
    : QObject(console), console(console), viewport(console->viewport())
{
    console->installEventFilter(this);
    viewport->installEventFilter(this);
}

// Lines wrap at the viewport's width less the document's margins; the view shows whole lines
// of the font's line spacing.
QSize ConsoleSizeWatch::sizeInCharacters() const
{
    const QFontMetricsF metrics(console->font());
    const QSize area = viewport->size();
    const qreal textWidth = area.width() - 2 * console->document()->documentMargin();
    const int columns = int(textWidth / metrics.horizontalAdvance(QLatin1Char('M')));
    const int lines = int(area.height() / metrics.lineSpacing());
    return {std::max(columns, 0), std::max(lines, 0)};
}

bool ConsoleSizeWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Only the type and the address are looked at first: the console's children report their
    // end while the console itself is half gone.
    const bool resized = event->type() == QEvent::Resize && watched == viewport;
    const bool zoomed = event->type() == QEvent::FontChange && watched == console;
    if ((resized || zoomed) && !checkPending) {
        // The scroll area may still show or hide its scroll bar within this change, and the
        // viewport's last size then comes without an event of its own: look once it settled.
        checkPending = true;
        QTimer::singleShot(0, this, &ConsoleSizeWatch::tellNewSize);
    }
    return QObject::eventFilter(watched, event);
}

void ConsoleSizeWatch::tellNewSize()
{
    checkPending = false;
    const QSize size = sizeInCharacters();
    if (size != told) {
        told = size;
        emit sizeChanged(size.width(), size.height());
    }
}
