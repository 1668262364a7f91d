#pragma once

#include <QtGlobal>

// What this process has used so far: CPU time (user and system) and memory, from the
// platform's own accounting.
double processCpuSeconds();
qint64 residentKilobytes();
qint64 peakResidentKilobytes();
