#pragma once

#include "accessibility/SilentLines.h"
#include "accessibility/SpeechEngine.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

// Speaks the lines of game text in order, one after the other, and keeps up with a flood:
// when more waits than a few seconds of speech, the oldest waiting lines are left out, and
// it says how many before it goes on with the newest. The client's own messages (status and
// security texts) are never left out and go before any game text that waits.
class SpeechQueue : public QObject
{
    Q_OBJECT

public:
    // Waiting text beyond about this much speech is skipped.
    static constexpr int estimatedCharactersPerSecond = 15;
    static constexpr int longestBacklogSeconds = 10;
    static constexpr int longestBacklog = estimatedCharactersPerSecond * longestBacklogSeconds;
    // A line without its end yet (a prompt) is spoken once nothing has followed it this long.
    static constexpr int unfinishedLineMs = 300;

    explicit SpeechQueue(QObject* parent = nullptr);
    ~SpeechQueue() override;

    using EngineMaker = std::function<std::unique_ptr<SpeechEngine>()>;

    // The queue owns the engine. Without one, the maker's (or the system's) is made when first
    // needed.
    void setEngine(std::unique_ptr<SpeechEngine> engine);
    // Replaces the engine there is with the maker's, made when next needed.
    void setEngineMaker(EngineMaker maker);
    // Whether anything said is heard; makes the engine when there is none yet.
    bool canSpeak() { return engine().canSpeak(); }

    // Off: nothing of `addText` is spoken, and what was waiting is dropped.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

    // Game text lines that match are not spoken.
    void setSilentLines(const SilentLines& lines) { silent = lines; }

    // Text as it arrives, in pieces that need not end at line ends; escape sequences are not
    // spoken.
    void addText(const QString& arrived);
    // The server marked the end of a prompt: the line without its end is spoken now, without
    // waiting for quiet.
    void speakUnfinishedLine();
    // A message of the client itself, in whole lines.
    void addMessage(const QString& text);
    // Says this at once, on or off, instead of everything that is spoken or waiting.
    void sayNow(const QString& text);
    // Silent at once; nothing waits any more.
    void stop();

private:
    // Tests see how much waits behind the line being spoken.
    friend class SpeechQueueState;

    SpeechEngine& engine();
    void queueLine(const QString& line);
    void leaveOutOldest();
    void speakNext();
    void finishUnfinishedLine();

    std::unique_ptr<SpeechEngine> speechEngine;
    EngineMaker engineMaker;
    bool enabled = false;
    bool speaking = false;
    std::deque<QString> messages;
    std::deque<QString> waiting;
    int waitingCharacters = 0;
    // Lines left out since the last notice was spoken.
    int skipped = 0;
    QString unfinishedLine;
    QTimer unfinishedLineTimer;
    SilentLines silent;
};
