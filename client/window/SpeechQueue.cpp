/*
 * Turns arriving text into lines and speaks them one after another. addText() cuts off complete
 * lines and leaves the rest to a timer; both paths queue through queueLine(), trim the backlog and
 * call speakNext(), which starts one text when none is being spoken. The engine's finished signal
 * calls it again, so the queue runs until empty. waitingCharacters must equal the summed lengths
 * of waiting, and speaking guards against overlapping speech.
 */
#include "window/SpeechQueue.h"

#include <QCoreApplication>

#include <utility>

SpeechQueue::SpeechQueue(QObject* parent) : QObject(parent)
{
    unfinishedLineTimer.setSingleShot(true);
    unfinishedLineTimer.setInterval(unfinishedLineMs);
    connect(&unfinishedLineTimer, &QTimer::timeout, this, &SpeechQueue::finishUnfinishedLine);
}

SpeechQueue::~SpeechQueue() = default;

void SpeechQueue::setEngine(std::unique_ptr<SpeechEngine> engine)
{
    if (speechEngine)
        speechEngine->stop();
    // The old engine is destroyed by the assignment below and can no longer report finished; a
    // flag left true would block the queue.
    speaking = false;
    speechEngine = std::move(engine);
    connect(speechEngine.get(), &SpeechEngine::finished, this, [this] {
        speaking = false;
        speakNext();
    });
}

SpeechEngine& SpeechQueue::engine()
{
    if (!speechEngine)
        setEngine(makeSystemSpeechEngine());
    return *speechEngine;
}

void SpeechQueue::setEnabled(bool on)
{
    if (enabled == on)
        return;
    enabled = on;
    if (!on)
        stop();
}

void SpeechQueue::addText(const QString& text)
{
    if (!enabled || text.isEmpty())
        return;
    unfinishedLine += text;
    const int lastEnd = unfinishedLine.lastIndexOf(QLatin1Char('\n'));
    if (lastEnd >= 0) {
        const QStringList lines = unfinishedLine.left(lastEnd).split(QLatin1Char('\n'));
        unfinishedLine.remove(0, lastEnd + 1);
        for (const QString& line : lines)
            queueLine(line);
        leaveOutOldest();
    }
    if (unfinishedLine.trimmed().isEmpty()) {
        unfinishedLine.clear();
        unfinishedLineTimer.stop();
    } else {
        // Restarts the interval whenever text is added, so a prompt without a line end is spoken
        // after a pause in the text.
        unfinishedLineTimer.start();
    }
    speakNext();
}

void SpeechQueue::finishUnfinishedLine()
{
    queueLine(std::exchange(unfinishedLine, QString()));
    leaveOutOldest();
    speakNext();
}

// Blank lines and line-end debris say nothing.
void SpeechQueue::queueLine(const QString& line)
{
    const QString spoken = line.trimmed();
    if (spoken.isEmpty())
        return;
    waiting.push_back(spoken);
    waitingCharacters += spoken.size();
}

// The newest line always stays, however long it is.
void SpeechQueue::leaveOutOldest()
{
    // Were the limit 100, lines of 60, 50 and 30 characters would lose the first, leaving 80 and
    // skipped raised by one.
    while (waitingCharacters > longestBacklog && waiting.size() > 1) {
        waitingCharacters -= waiting.front().size();
        waiting.pop_front();
        ++skipped;
    }
}

void SpeechQueue::speakNext()
{
    if (speaking)
        return;
    QString text;
    if (skipped > 0) {
        text =
            skipped == 1
                ? QCoreApplication::translate("SpeechQueue", "1 Zeile übersprungen")
                : QCoreApplication::translate("SpeechQueue", "%1 Zeilen übersprungen").arg(skipped);
        skipped = 0;
    } else if (!waiting.empty()) {
        text = waiting.front();
        waiting.pop_front();
        waitingCharacters -= text.size();
    } else {
        return;
    }
    // Set before say(), so that an engine finishing within the call can clear it again.
    speaking = true;
    engine().say(text);
}

void SpeechQueue::sayNow(const QString& text)
{
    // Drops all waiting text first; enabled is not asked, so this speaks with reading switched off
    // too.
    stop();
    speaking = true;
    engine().say(text);
}

void SpeechQueue::stop()
{
    waiting.clear();
    waitingCharacters = 0;
    skipped = 0;
    unfinishedLine.clear();
    unfinishedLineTimer.stop();
    speaking = false;
    if (speechEngine)
        speechEngine->stop();
}
