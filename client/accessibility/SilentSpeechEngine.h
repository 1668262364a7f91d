#pragma once

#include "accessibility/SpeechEngine.h"

#include <QTimer>

// Where there is no speech: says nothing, but finishes, so the queue moves on.
class SilentSpeechEngine : public SpeechEngine
{
public:
    using SpeechEngine::SpeechEngine;

    void say(const QString&) override { QTimer::singleShot(0, this, &SpeechEngine::finished); }
    void stop() override {}
    bool canSpeak() const override { return false; }
};
