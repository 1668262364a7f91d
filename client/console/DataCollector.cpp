/*
 * Text and deadline are shared under one mutex: each chunk is appended and restarts the quiet
 * period, while the thread's loop polls for its end.
 */
#include "console/DataCollector.h"

#include <QMutexLocker>

namespace {

constexpr int quietPeriodMs = 250;
constexpr unsigned long pollIntervalMs = 10;

} // namespace

DataCollector::DataCollector() : quietDeadline(quietPeriodMs, Qt::CoarseTimer) {}

void DataCollector::requestStop()
{
    stopRequested = true;
}

void DataCollector::dataChunk(QString chunk)
{
    QMutexLocker locker(&collectedLock);
    collected += chunk;
    // Chunks at 0 and 200 ms move the deadline to 450 ms.
    quietDeadline.setRemainingTime(quietPeriodMs, Qt::CoarseTimer);
}

void DataCollector::run()
{
    if (stopRequested) {
        return;
    }
    for (;;) {
        QString handOver;
        bool handOverDue = false;
        {
            QMutexLocker locker(&collectedLock);
            if (quietDeadline.hasExpired()) {
                handOver.swap(collected);
                handOverDue = true;
            }
        }
        if (handOverDue) {
            // Emitted after unlocking, so a directly connected receiver can call dataChunk without
            // deadlocking.
            emit sendDataCollection(handOver);
        }
        msleep(pollIntervalMs);
        if (stopRequested) {
            return;
        }
    }
}
