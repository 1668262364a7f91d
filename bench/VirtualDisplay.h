#pragma once

#include <QString>

#include <sys/types.h>

// An Xvfb of our own on a display number nobody else holds; stopped, by its process id, when
// this object goes, and also when the program dies first.
class VirtualDisplay
{
public:
    explicit VirtualDisplay(const char* screenGeometry = "1600x1200x24");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when Xvfb could not be started.
    QString name() const { return displayName; }

    // Neither the lock file, the socket file nor the abstract socket of display n exist.
    static bool isFree(int n);

private:
    bool start(int n, const char* screenGeometry);
    void stop();

    pid_t pid = -1;
    QString displayName;
};
