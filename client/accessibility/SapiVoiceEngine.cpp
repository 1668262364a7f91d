#include "accessibility/SapiVoiceEngine.h"

#include <utility>

SapiVoiceEngine::SapiVoiceEngine(std::unique_ptr<SapiVoice> voice, QObject* parent)
    : SpeechEngine(parent), voice(std::move(voice))
{
    poll.setInterval(pollMs);
    connect(&poll, &QTimer::timeout, this, [this] {
        if (this->voice->isDone()) {
            poll.stop();
            emit finished();
        }
    });
}

SapiVoiceEngine::~SapiVoiceEngine()
{
    stop();
}

// A text the voice refused counts as done at the next poll, so the queue goes on.
void SapiVoiceEngine::say(const QString& text)
{
    voice->speak(text, SapiVoice::async | SapiVoice::isNotXml);
    poll.start();
}

void SapiVoiceEngine::stop()
{
    poll.stop();
    voice->speak(QString(), SapiVoice::async | SapiVoice::purgeBeforeSpeak);
}
