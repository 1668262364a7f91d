#pragma once

#include <QString>

#include <sys/types.h>

// An Xvfb of our own on a display number it picks itself; stopped, by its process id, when this
// object goes, and also when the benchmark dies first.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when Xvfb could not be started.
    QString name() const { return displayName; }

private:
    pid_t pid = -1;
    QString displayName;
};
