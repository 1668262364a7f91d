#pragma once

#include <QSize>
#include <QString>

// Asks the X server of a display (":N", through its socket file) for the size of its first
// screen with a bare connection set-up; an empty size when no X server answers there.
QSize firstScreenSize(const QString& display);
