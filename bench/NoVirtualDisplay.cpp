#include "VirtualDisplay.h"

// Without an X server to start (Windows) the name stays empty and the benchmark says so.
VirtualDisplay::VirtualDisplay(const char*) {}

VirtualDisplay::~VirtualDisplay() = default;

bool VirtualDisplay::isFree(int)
{
    return false;
}
