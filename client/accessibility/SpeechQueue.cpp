/*
 * Cuts arriving game text into lines, holds them in `waiting` and passes them to the engine
 * through `speakNext`. The engine's `finished` signal calls `speakNext` again, which keeps the
 * queue moving. An incomplete last line stays in `unfinishedLine` until its end arrives, the timer
 * runs out or a prompt is marked. The character count must change together with `waiting`, because
 * it decides when old lines are left out.
 */
#include "accessibility/SpeechQueue.h"

#include "console/ShownText.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

SpeechQueue::SpeechQueue(QObject* parent) : QObject(parent)
{
    unfinishedLineTimer.setSingleShot(true);
    unfinishedLineTimer.setInterval(unfinishedLineMs);
    connect(&unfinishedLineTimer, &QTimer::timeout, this, &SpeechQueue::finishUnfinishedLine);
}

SpeechQueue::~SpeechQueue() = default;

void SpeechQueue::setEngine(std::unique_ptr<SpeechEngine> engine)
{
    // A stopped engine sends no `finished`, so `speaking` has to be cleared here as well. The new
    // engine must not be null.
    if (speechEngine) {
        speechEngine->stop();
    }
    speaking = false;
    speechEngine = std::move(engine);
    // The flag is cleared first, since `speakNext` returns at once while it is set.
    connect(speechEngine.get(), &SpeechEngine::finished, this, [this] {
        speaking = false;
        speakNext();
    });
}

void SpeechQueue::setEngineMaker(EngineMaker maker)
{
    if (speechEngine) {
        speechEngine->stop();
        speechEngine.reset();
    }
    speaking = false;
    engineMaker = std::move(maker);
}

SpeechEngine& SpeechQueue::engine()
{
    if (!speechEngine) {
        setEngine(engineMaker ? engineMaker() : makeSystemSpeechEngine());
    }
    return *speechEngine;
}

void SpeechQueue::setEnabled(bool on)
{
    if (enabled == on) {
        return;
    }
    enabled = on;
    if (!on) {
        stop();
    }
}

namespace {

// What is said of a line: without escape sequences and blanks around it.
QString spokenForm(const QString& line)
{
    return withoutEscapeSequences(line).trimmed();
}

// The lines that hold more than blanks in the text of the views one after the other, counted
// without joining them; in a flood this runs over nearly all of it.
int linesWithText(std::initializer_list<QStringView> texts)
{
    // `seenText` carries over from one view to the next, so a line split between them counts once:
    // "ab" followed by "c\n \nd" gives 2, for "abc" and "d".
    int lines = 0;
    bool seenText = false;
    for (const QStringView text : texts) {
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            if (code == u'\n') {
                lines += seenText ? 1 : 0;
                seenText = false;
            } else if (!seenText) {
                seenText = code < 0x80 ? code > u' ' : !c.isSpace();
            }
        }
    }
    return lines + (seenText ? 1 : 0);
}

} // namespace

// Newest lines first: in a flood, what is older than the backlog holds is counted, not read.
void SpeechQueue::addText(const QString& arrived)
{
    if (!enabled || arrived.isEmpty()) {
        return;
    }
    // Whole, before it is cut into lines: a sequence may hold a line end.
    const QString text = withoutEscapeSequences(arrived);
    const int lastEnd = text.lastIndexOf(QLatin1Char('\n'));
    if (lastEnd >= 0) {
        std::vector<QString> newest;
        int newestCharacters = 0;
        int leftOut = 0;
        int end = lastEnd;
        while (true) {
            // A line end at index 0 has nothing before it, and a search from -1 would begin at the
            // text's last character. With "He" unfinished and "llo\nA\nB" arriving, the loop takes
            // "A", then "Hello", and "B" becomes the new unfinished line.
            const int start = end > 0 ? text.lastIndexOf(QLatin1Char('\n'), end - 1) + 1 : 0;
            const QString line =
                start == 0 ? unfinishedLine + text.left(end) : text.mid(start, end - start);
            const QString spoken = spokenForm(line);
            if (!spoken.isEmpty() && !silent.silences(spoken)) {
                // The newest line is taken at any length. After it, lines of 100 and 50 characters
                // fit the limit of 150, but with 100 and 60 the older one is left out, along with
                // everything before it.
                if (!newest.empty() && newestCharacters + spoken.size() > longestBacklog) {
                    // One for the line that did not fit, plus the older lines with text, beginning
                    // with the unfinished one.
                    leftOut =
                        1 + (start == 0
                                 ? 0
                                 : linesWithText({unfinishedLine, QStringView(text).left(start)}));
                    break;
                }
                newest.push_back(spoken);
                newestCharacters += spoken.size();
            }
            if (start == 0) {
                break;
            }
            end = start - 1;
        }
        // Whatever already waits is older than the lines just left out, so it goes too; otherwise
        // the speech would have a gap in its middle.
        if (leftOut > 0) {
            skipped += int(waiting.size()) + leftOut;
            waiting.clear();
            waitingCharacters = 0;
        }
        // Collected from newest to oldest, so it is read backwards to queue the lines in the order
        // they arrived.
        for (auto line = newest.rbegin(); line != newest.rend(); ++line) {
            waitingCharacters += line->size();
            waiting.push_back(std::move(*line));
        }
        // New lines may fit alone but not with those already waiting: 120 characters waiting and
        // 60 new ones make 180, so lines go from the front.
        leaveOutOldest();
        unfinishedLine = text.mid(lastEnd + 1);
    } else {
        unfinishedLine += text;
    }
    if (unfinishedLine.trimmed().isEmpty()) {
        unfinishedLine.clear();
        unfinishedLineTimer.stop();
    } else {
        // Starting a running timer restarts it, so each further piece puts off speaking the line.
        unfinishedLineTimer.start();
    }
    speakNext();
}

void SpeechQueue::addMessage(const QString& text)
{
    if (!enabled) {
        return;
    }
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString spoken = spokenForm(line);
        if (!spoken.isEmpty()) {
            messages.push_back(spoken);
        }
    }
    speakNext();
}

void SpeechQueue::speakUnfinishedLine()
{
    unfinishedLineTimer.stop();
    finishUnfinishedLine();
}

void SpeechQueue::finishUnfinishedLine()
{
    // Emptied as it is queued, so text that arrives later begins a new line instead of repeating
    // this one.
    queueLine(std::exchange(unfinishedLine, QString()));
    leaveOutOldest();
    speakNext();
}

// Blank lines and line-end debris say nothing.
void SpeechQueue::queueLine(const QString& line)
{
    const QString spoken = spokenForm(line);
    if (spoken.isEmpty() || silent.silences(spoken)) {
        return;
    }
    waiting.push_back(spoken);
    waitingCharacters += spoken.size();
}

// The newest line always stays, however long it is.
void SpeechQueue::leaveOutOldest()
{
    while (waitingCharacters > longestBacklog && waiting.size() > 1) {
        waitingCharacters -= waiting.front().size();
        waiting.pop_front();
        ++skipped;
    }
}

void SpeechQueue::speakNext()
{
    if (speaking) {
        return;
    }
    QString text;
    if (!messages.empty()) {
        text = messages.front();
        messages.pop_front();
        speaking = true;
        engine().sayMessage(text);
        return;
    }
    // The notice comes before the waiting lines because the skipped ones were older. The count
    // restarts here, so lines left out from now on get a notice of their own.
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
    speaking = true;
    engine().say(text);
}

void SpeechQueue::sayNow(const QString& text)
{
    stop();
    speaking = true;
    engine().sayMessage(text);
}

void SpeechQueue::stop()
{
    messages.clear();
    waiting.clear();
    waitingCharacters = 0;
    skipped = 0;
    unfinishedLine.clear();
    unfinishedLineTimer.stop();
    speaking = false;
    // An engine is not made merely to be silenced.
    if (speechEngine) {
        speechEngine->stop();
    }
}
