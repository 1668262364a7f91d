#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window of the preferred size opens on a screen whose free area (without task bars
// and panels) is available and whose window frame is frame: the preferred size where it fits
// with its frame, otherwise as large as fits, centred in the free area and never above or left
// of it. The result is the window's inner rectangle, without the frame.
QRect initialWindowGeometry(const QSize& preferred, const QRect& available, const QMargins& frame);
