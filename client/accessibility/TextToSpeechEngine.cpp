#include "accessibility/TextToSpeechEngine.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QTimer>

TextToSpeechEngine::TextToSpeechEngine(QObject* parent)
    : SpeechEngine(parent), speech(new QTextToSpeech(this))
{
    // The game and the client speak German, whatever the system's language is.
    const QLocale german(QLocale::German, QLocale::Germany);
    if (speech->availableLocales().contains(german)) {
        speech->setLocale(german);
    }
    connect(speech, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        switch (state) {
        case QTextToSpeech::Speaking:
            started = true;
            break;
        // The end of an utterance that was cut off may come after the next one was asked for;
        // only the end of one that has started counts.
        case QTextToSpeech::Ready:
            if (speaking && started) {
                finish();
            }
            break;
        // An engine that fails must not hold the queue up.
        case QTextToSpeech::BackendError:
            if (speaking) {
                finish();
            }
            break;
        case QTextToSpeech::Paused:
            break;
        }
    });
}

TextToSpeechEngine::~TextToSpeechEngine() = default;

void TextToSpeechEngine::say(const QString& text)
{
    speaking = true;
    started = false;
    if (speech->state() == QTextToSpeech::BackendError) {
        // Later, so a queue that goes on at once does not recurse through all it holds.
        QTimer::singleShot(0, this, [this] {
            if (speaking) {
                finish();
            }
        });
        return;
    }
    speech->say(text);
}

void TextToSpeechEngine::finish()
{
    speaking = false;
    emit finished();
}

void TextToSpeechEngine::stop()
{
    speaking = false;
    speech->stop();
}

std::unique_ptr<SpeechEngine> makeSystemSpeechEngine()
{
    return std::make_unique<TextToSpeechEngine>();
}
