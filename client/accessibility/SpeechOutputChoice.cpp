/*
 * Turns the stored setting into a way of making the queue's engine. `update` works out the output
 * and its fallbacks and gives the queue a function that remembers them. When the queue needs an
 * engine, that function tries the outputs in order through `firstEngineThatSpeaks`.
 */
#include "accessibility/SpeechOutputChoice.h"

#include "accessibility/SilentSpeechEngine.h"
#include "accessibility/SpeechQueue.h"

#ifdef Q_OS_WIN
#include "accessibility/SapiVoiceEngine.h"
#include "accessibility/UiaNotificationEngine.h"
#endif

#include <QWidget>

std::unique_ptr<SpeechEngine> makeSpeechEngine(SpeechOutput output, QWidget* window)
{
#ifdef Q_OS_WIN
    std::unique_ptr<SpeechEngine> engine = output == SpeechOutput::ScreenReader
                                               ? makeUiaNotificationEngine(window)
                                               : makeSapiVoiceEngine();
#else
    Q_UNUSED(output)
    Q_UNUSED(window)
    std::unique_ptr<SpeechEngine> engine = makeSystemSpeechEngine();
#endif
    // Callers ask `canSpeak` without testing for null, so a null engine is replaced here.
    if (!engine) {
        engine = std::make_unique<SilentSpeechEngine>();
    }
    return engine;
}

std::unique_ptr<SpeechEngine>
firstEngineThatSpeaks(const QVector<SpeechOutput>& order,
                      const std::function<std::unique_ptr<SpeechEngine>(SpeechOutput)>& make)
{
    // The order must hold at least one output.
    std::unique_ptr<SpeechEngine> first = make(order.first());
    for (int n = 1; n < order.size() && !first->canSpeak(); ++n) {
        std::unique_ptr<SpeechEngine> next = make(order[n]);
        if (next->canSpeak()) {
            return next;
        }
    }
    return first;
}

SpeechOutputChoice::SpeechOutputChoice(SpeechQueue* queue, QWidget* window)
    : QObject(window), queue(queue), window(window)
{
}

void SpeechOutputChoice::update(const QString& stored)
{
    const QVector<SpeechOutput> outputs = SpeechOutputs::built();
    const bool storedNone = !SpeechOutputs::stored(stored, outputs);
    const SpeechOutput output =
        SpeechOutputs::chosen(stored, SpeechOutputs::screenReaderRuns(), outputs);
    // `made` lets the first call through even when it matches the members' defaults. `automatic`
    // counts too: storing the output already in use changes only whether there are fallbacks, and
    // that needs a new maker.
    if (made && output == current && storedNone == automatic) {
        return;
    }
    made = true;
    current = output;
    automatic = storedNone;
    // With both outputs built, nothing stored and a screen reader running, the order is
    // ScreenReader, OwnVoice; with "voice" stored it is OwnVoice alone.
    QVector<SpeechOutput> order{output};
    for (const SpeechOutput other : outputs) {
        if (automatic && other != output) {
            order.append(other);
        }
    }
    queue->setEngineMaker([window = window, order] {
        return firstEngineThatSpeaks(
            order, [window](SpeechOutput output) { return makeSpeechEngine(output, window); });
    });
}
