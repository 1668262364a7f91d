#pragma once

#include <QString>
#include <QVector>

#include <optional>

// Who speaks for "Vorlesen": the player's screen reader, or a voice of the client's own.
enum class SpeechOutput
{
    ScreenReader,
    OwnVoice,
};

namespace SpeechOutputs {
// What this build can speak through. Windows has both; elsewhere the voice of the system's
// speech service is all there is, and the settings dialog offers no choice.
QVector<SpeechOutput> built();
// The value of the settings key for an output, and its name in the settings dialog.
QString settingValue(SpeechOutput output);
QString label(SpeechOutput output);
// The output a stored value names, where this build has it.
std::optional<SpeechOutput> stored(const QString& value, const QVector<SpeechOutput>& built);
// The stored output; with none, the screen reader while one runs, otherwise the own voice.
SpeechOutput chosen(const QString& value, bool screenReaderRuns,
                    const QVector<SpeechOutput>& built);
// Whether the system says that a screen reader runs (Windows); false elsewhere.
bool screenReaderRuns();
} // namespace SpeechOutputs
