/*
 * Picks the speech output from the settings and gives the queue a maker for the matching engine.
 * update() may be called repeatedly: it compares the result with the remembered choice and
 * replaces the maker only when something differs. makeSpeechEngine() builds one engine for an
 * output, and the maker uses it also to try the other outputs when the setting yielded none.
 */
#include "window/SpeechOutputChoice.h"

#include "settings/SettingsFile.h"
#include "window/SilentSpeechEngine.h"
#include "window/SpeechQueue.h"

#ifdef Q_OS_WIN
#include "window/SapiVoiceEngine.h"
#include "window/UiaNotificationEngine.h"
#endif

#include <QSettings>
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
    // The maker below calls canSpeak() without a null check, so a silent engine stands in.
    if (!engine) {
        engine = std::make_unique<SilentSpeechEngine>();
    }
    return engine;
}

SpeechOutputChoice::SpeechOutputChoice(SpeechQueue* queue, QWidget* window)
    : QObject(window), queue(queue), window(window)
{
}

void SpeechOutputChoice::update(QSettings& settings)
{
    settings.beginGroup(QLatin1String(SettingsKey::userGroup));
    const QString stored = settings.value(QLatin1String(SettingsKey::speechOutput)).toString();
    settings.endGroup();
    const QVector<SpeechOutput> outputs = SpeechOutputs::built();
    const bool storedNone = !SpeechOutputs::stored(stored, outputs);
    const SpeechOutput output =
        SpeechOutputs::chosen(stored, SpeechOutputs::screenReaderRuns(), outputs);
    if (made && output == current && storedNone == automatic) {
        return;
    }
    made = true;
    current = output;
    automatic = storedNone;
    // Captures values and the window pointer but not this, so the maker does not depend on this
    // object; the window must outlive it.
    queue->setEngineMaker([window = window, output, automatic = automatic, outputs] {
        std::unique_ptr<SpeechEngine> engine = makeSpeechEngine(output, window);
        // A stored output is kept even if it cannot speak. Otherwise the first other one that can
        // replaces it, and if none can, the engine made first stays.
        if (automatic && !engine->canSpeak()) {
            for (const SpeechOutput other : outputs) {
                if (other == output) {
                    continue;
                }
                std::unique_ptr<SpeechEngine> instead = makeSpeechEngine(other, window);
                if (instead->canSpeak()) {
                    return instead;
                }
            }
        }
        return engine;
    });
}
