/*
 * Caps the preferred size at the free area less the frame, centres it there, then holds its left
 * and top edges inside.
 */
#include "window/InitialWindowGeometry.h"

#include <QtGlobal>

QRect initialWindowGeometry(const QSize& preferred, const QRect& available, const QMargins& frame)
{
    const QRect room = available.marginsRemoved(frame);
    QRect inner(QPoint(), preferred.boundedTo(room.size()));
    inner.moveCenter(room.center());
    inner.moveTopLeft(QPoint(qMax(inner.left(), room.left()), qMax(inner.top(), room.top())));
    return inner;
}
