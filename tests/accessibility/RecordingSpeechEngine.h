#pragma once

#include "window/SpeechEngine.h"

#include <QStringList>

// Records what would be spoken; an utterance lasts until the test ends it.
class RecordingSpeechEngine : public SpeechEngine
{
public:
    void say(const QString& text) override
    {
        spoken.append(text);
        speaking = true;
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
    bool speaking = false;
    // Utterances stopped before their end.
    int cutOff = 0;
};
