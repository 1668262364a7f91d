/*
 * Asks the operating system afresh at each call and keeps nothing between calls. Windows answers
 * through its process API; elsewhere CPU time comes from getrusage and memory from the text of
 * /proc/self/status. Both branches report seconds and units of 1024 bytes.
 */
#include "ProcessUsage.h"

#ifdef _WIN32

#include <windows.h>

#include <psapi.h>

namespace {

double seconds(const FILETIME& time)
{
    // Joined before dividing, since the low half wraps about every 429.5 s: high 1 and low 0 make
    // 4294967296 ticks.
    const quint64 ticks = (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return double(ticks) / 1e7; // 100 ns ticks
}

PROCESS_MEMORY_COUNTERS memoryCounters()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

} // namespace

double processCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    return seconds(kernel) + seconds(user);
}

qint64 residentKilobytes()
{
    return qint64(memoryCounters().WorkingSetSize / 1024);
}

qint64 peakResidentKilobytes()
{
    return qint64(memoryCounters().PeakWorkingSetSize / 1024);
}

#else

#include <QFile>
#include <QList>

#include <cstring>

#include <sys/resource.h>

namespace {

qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            // From "VmRSS:   5120 kB" the label goes first, then the blanks; the first word left
            // is 5120.
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

} // namespace

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

qint64 residentKilobytes()
{
    return statusKilobytes("VmRSS:");
}

qint64 peakResidentKilobytes()
{
    return statusKilobytes("VmHWM:");
}

#endif
