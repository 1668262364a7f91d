/*
 * Times a change and the event loop passes after it, keeping the longest single stretch. The
 * change itself counts as the first stretch.
 */
#include "RelayoutTimer.h"

#include "console/ConsoleLayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

RelayoutTimes timeRelayout(const ConsoleLayout* layout, const std::function<void()>& change,
                           const std::function<bool()>& done)
{
    constexpr double nanosPerMilli = 1e6;
    QElapsedTimer timer;
    timer.start();
    qint64 longest = 0;
    qint64 last = 0;
    auto turn = [&] {
        const qint64 now = timer.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    };
    change();
    turn();
    // At least one pass runs even when nothing is pending; without a layout only `done` ends the
    // loop.
    do {
        QCoreApplication::processEvents();
        turn();
    } while ((layout && !layout->settled()) || !done());
    return {double(longest) / nanosPerMilli, double(last) / nanosPerMilli};
}
