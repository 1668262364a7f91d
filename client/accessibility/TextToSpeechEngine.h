#pragma once

#include "accessibility/SpeechEngine.h"

class QTextToSpeech;

// The system's speech service through Qt's speech module: speech-dispatcher on Linux, SAPI on
// Windows. It speaks whether or not the window is active.
class TextToSpeechEngine : public SpeechEngine
{
    Q_OBJECT

public:
    explicit TextToSpeechEngine(QObject* parent = nullptr);
    ~TextToSpeechEngine() override;

    void say(const QString& text) override;
    void stop() override;

private:
    void finish();

    QTextToSpeech* speech;
    bool speaking = false;
    // The service has begun to say the current text.
    bool started = false;
};
