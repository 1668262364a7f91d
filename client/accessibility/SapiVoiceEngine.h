#pragma once

#include "accessibility/SpeechEngine.h"

#include <QString>
#include <QTimer>

#include <memory>

// What the engine needs of a SAPI voice (ISpVoice).
class SapiVoice
{
public:
    // Values of SAPI's SPEAKFLAGS.
    static constexpr unsigned async = 0x1;
    static constexpr unsigned purgeBeforeSpeak = 0x2;
    static constexpr unsigned isNotXml = 0x10;

    virtual ~SapiVoice() = default;
    // ISpVoice::Speak; a null text with purgeBeforeSpeak silences the voice.
    virtual void speak(const QString& text, unsigned flags) = 0;
    // ISpVoice::WaitUntilDone without waiting: everything handed over has been spoken, or the
    // voice failed.
    virtual bool isDone() = 0;
};

// A voice of the client's own through SAPI, for players without a screen reader: Windows'
// voice, rate and volume as the player set them, a German voice where the default one is not.
// Game text is spoken as plain text, never read as SAPI's markup.
class SapiVoiceEngine : public SpeechEngine
{
    Q_OBJECT

public:
    // How often the voice is asked whether it is done.
    static constexpr int pollMs = 50;

    explicit SapiVoiceEngine(std::unique_ptr<SapiVoice> voice, QObject* parent = nullptr);
    ~SapiVoiceEngine() override;

    void say(const QString& text) override;
    void stop() override;

private:
    std::unique_ptr<SapiVoice> voice;
    QTimer poll;
};

// The engine on a new SAPI voice; nullptr where SAPI has none. Windows only.
std::unique_ptr<SpeechEngine> makeSapiVoiceEngine();
