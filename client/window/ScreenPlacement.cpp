/*
 * Measures the window's frame, lets initialWindowGeometry() fit the size into the primary screen's
 * free area, and applies the result; a dialog is only resized, not moved.
 */
#include "window/ScreenPlacement.h"

#include "window/InitialWindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

QMargins frameOf(QWidget& window)
{
    window.winId();
    return window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
}

} // namespace

void placeOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QMargins frame = frameOf(window);
    const QRect inner = initialWindowGeometry(window.size(), screen->availableGeometry(), frame);
    window.resize(inner.size());
    // move() places the frame's corner, and inner lies within it: with inner at (100, 80) and a
    // frame of 8 left and 30 above, the window moves to (92, 50).
    window.move(inner.topLeft() - QPoint(frame.left(), frame.top()));
}

void fitIntoScreen(QWidget& dialog)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QMargins frame = frameOf(dialog);
    const QRect inner = initialWindowGeometry(dialog.size(), screen->availableGeometry(), frame);
    // The minimum size hint wins, even if the dialog then exceeds the free area.
    dialog.resize(inner.size().expandedTo(dialog.minimumSizeHint()));
}
