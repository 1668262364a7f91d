#pragma once

#include "accessibility/SpeechEngine.h"
#include "accessibility/SpeechQueue.h"

#include <QStringList>
#include <QWidget>

#include <memory>

// Records what would be spoken; an utterance lasts until the test ends it.
class RecordingSpeechEngine : public SpeechEngine
{
public:
    void say(const QString& text) override
    {
        spoken.append(text);
        speaking = true;
    }
    // Spoken in order with the game text; also kept apart, to tell which were messages.
    void sayMessage(const QString& text) override
    {
        messages.append(text);
        say(text);
    }
    void stop() override
    {
        if (speaking) {
            ++cutOff;
        }
        speaking = false;
    }
    // The current utterance has been spoken to its end.
    void finishUtterance()
    {
        if (speaking) {
            speaking = false;
            emit finished();
        }
    }
    // Lets every utterance end, the ones that follow included.
    void finishAll()
    {
        while (speaking) {
            finishUtterance();
        }
    }

    QStringList spoken;
    QStringList messages;
    bool speaking = false;
    // Utterances stopped before their end.
    int cutOff = 0;
};

// The window's speech goes to a recorder instead of the system's service; returns the recorder,
// which the window owns.
inline RecordingSpeechEngine* recordSpeechOf(QWidget& window)
{
    auto recording = std::make_unique<RecordingSpeechEngine>();
    RecordingSpeechEngine* engine = recording.get();
    window.findChild<SpeechQueue*>(QStringLiteral("speech"))->setEngine(std::move(recording));
    return engine;
}
