/*
 * Passes each text to the `raise` function and uses a timer in place of a report that it was
 * spoken.
 */
#include "accessibility/UiaNotificationEngine.h"

#include <algorithm>
#include <utility>

UiaNotificationEngine::UiaNotificationEngine(Raise raise, QObject* parent)
    : SpeechEngine(parent), raise(std::move(raise))
{
    spoken.setSingleShot(true);
    connect(&spoken, &QTimer::timeout, this, &SpeechEngine::finished);
}

int UiaNotificationEngine::speakingMs(const QString& text)
{
    // 60 characters take 3000 ms; 5 would take 250 and are raised to 400.
    return std::max(shortestMs, int(qint64(text.size()) * 1000 / charactersPerSecond));
}

void UiaNotificationEngine::say(const QString& text)
{
    UiaNotification notification;
    // Only the first text after a stop supersedes; later ones must not displace it.
    notification.processing = std::exchange(supersede, false)
                                  ? UiaNotification::processingImportantMostRecent
                                  : UiaNotification::processingAll;
    notification.text = text;
    notification.activityId = QLatin1String(activityId);
    // A refused notification is heard by nobody: the queue goes on at once.
    spoken.start(raise(notification) ? speakingMs(text) : 0);
}

void UiaNotificationEngine::stop()
{
    // Otherwise the timer would still report the cut-off text as finished.
    spoken.stop();
    supersede = true;
}
