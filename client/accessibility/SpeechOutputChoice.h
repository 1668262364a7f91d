#pragma once

#include "accessibility/SpeechEngine.h"
#include "accessibility/SpeechOutputs.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class SpeechQueue;

// An engine that speaks through the output in the window, or one that cannot speak (canSpeak)
// where the output cannot be had.
std::unique_ptr<SpeechEngine> makeSpeechEngine(SpeechOutput output, QWidget* window);

// The engine of the first output in the order that can speak; the first one's when none can.
std::unique_ptr<SpeechEngine>
firstEngineThatSpeaks(const QVector<SpeechOutput>& order,
                      const std::function<std::unique_ptr<SpeechEngine>(SpeechOutput)>& make);

// Keeps the window's speech queue on the output the settings choose. The engine is made when
// first needed; with nothing stored, one that cannot speak gives way to the other output.
class SpeechOutputChoice : public QObject
{
    Q_OBJECT

public:
    SpeechOutputChoice(SpeechQueue* queue, QWidget* window);

    // Takes the stored choice and, when the output changes, hands the queue a new engine maker.
    void update(const QString& stored);
    SpeechOutput output() const { return current; }

private:
    SpeechQueue* queue;
    QWidget* window;
    SpeechOutput current = SpeechOutput::OwnVoice;
    bool automatic = true;
    bool made = false;
};
