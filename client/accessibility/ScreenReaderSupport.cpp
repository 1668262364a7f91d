/*
 * Connects the console, command box, status bar and settings with the speech queue. The
 * constructor builds the helpers, and loadSettings then brings in the stored state. Incoming text
 * passes through read, which lets it into the queue only while speech is on; what the player asks
 * for by key goes to sayNow directly. The speechSwitched signal tells listeners the state after
 * loading and after each successful toggle.
 */
#include "accessibility/ScreenReaderSupport.h"

#include "accessibility/AccessibleParts.h"
#include "accessibility/ConsoleTextEvents.h"
#include "accessibility/ReadingMode.h"
#include "accessibility/RecentLines.h"
#include "accessibility/ScreenReaderPresence.h"
#include "accessibility/SilentLines.h"
#include "accessibility/SpeechOutputChoice.h"
#include "accessibility/SpeechQueue.h"
#include "console/QTextConsole.h"
#include "settings/SettingsModel.h"

#include <QComboBox>
#include <QStatusBar>

ScreenReaderSupport::ScreenReaderSupport(QWidget* window, QTextConsole* console,
                                         QComboBox* commandBox, QStatusBar* statusBar,
                                         SettingsModel& settings)
    : QObject(window), console(console), statusBar(statusBar), settings(settings)
{
    AccessibleParts::nameScrollBars(console);
    AccessibleParts::nameComboBoxParts(commandBox, tr("Befehlshistorie"));
    AccessibleParts::nameSizeGrip(statusBar);
    speech = new SpeechQueue(this);
    speech->setObjectName(QStringLiteral("speech"));
    speechOutput = new SpeechOutputChoice(speech, window);
    readingMode = new ReadingMode(console, commandBox);
    new ConsoleTextEvents(console);
    presence = new ScreenReaderPresence(this);
    // Vorlesen says what the caret moved to, unless a screen reader runs: it follows the caret
    // by itself, and both at once would talk over each other.
    connect(readingMode, &ReadingMode::caretMoved, this, [this](const QString& text) {
        // The presence is asked at each caret move, so a screen reader that starts or ends later
        // is taken into account. Blank lines say nothing.
        if (speech->isEnabled() && !presence->isListening() && !text.trimmed().isEmpty()) {
            speech->sayNow(text);
        }
    });
}

void ScreenReaderSupport::loadSettings()
{
    speech->setEnabled(settings.speech());
    speech->setSilentLines(SilentLines(settings.silentLines()));
    emit speechSwitched(speech->isEnabled());
    speechOutput->update(settings.speechOutput());
}

bool ScreenReaderSupport::isSpeechOn() const
{
    return speech->isEnabled();
}

void ScreenReaderSupport::read(const QString& text, TextOrigin origin)
{
    // Text that arrives while speech is off is dropped here, not kept for when it is switched on.
    if (!speech->isEnabled()) {
        return;
    }
    if (origin == TextOrigin::Client) {
        speech->addMessage(text);
    } else {
        speech->addText(text);
    }
}

void ScreenReaderSupport::readPrompt()
{
    speech->speakUnfinishedLine();
}

void ScreenReaderSupport::toggleSpeech()
{
    const bool on = !speech->isEnabled();
    // A screen reader started since is heard from now on.
    speechOutput->update(settings.speechOutput());
    // Only switching on needs an output; switching off goes through without one. Returning here
    // leaves the stored setting untouched and sends no signal.
    if (on && !speech->canSpeak()) {
        statusBar->showMessage(tr("Keine Sprachausgabe vorhanden, Vorlesen bleibt aus"));
        return;
    }
    settings.setSpeech(on);
    speech->setEnabled(on);
    emit speechSwitched(on);
    const QString said = on ? tr("Vorlesen an") : tr("Vorlesen aus");
    // Goes past read, which would drop the words for switching off, as speech is already disabled
    // by now.
    speech->sayNow(said);
    statusBar->showMessage(said);
}

void ScreenReaderSupport::stopSpeech()
{
    speech->stop();
}

// Also with speech off: the player asked for it.
void ScreenReaderSupport::speakRecentLine(int n)
{
    // recentLine never returns a blank line, so an empty result means there is no such line: with
    // four lines, asking for the tenth says "Keine Zeile 10".
    const QString line = recentLine(*console->document(), n);
    speech->sayNow(line.isEmpty() ? tr("Keine Zeile %1").arg(n) : line);
}

void ScreenReaderSupport::enterReadingMode()
{
    readingMode->enter();
}
