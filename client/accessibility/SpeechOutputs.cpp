/*
 * Translates outputs to and from their stored values, names them for the settings and picks the
 * one to use. `stored` and `chosen` work on the list of outputs they are given, and `chosen` also
 * takes the screen reader's state as an argument, so neither asks the system.
 */
#include "accessibility/SpeechOutputs.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QVector<SpeechOutput> SpeechOutputs::built()
{
#ifdef Q_OS_WIN
    return {SpeechOutput::ScreenReader, SpeechOutput::OwnVoice};
#else
    return {SpeechOutput::OwnVoice};
#endif
}

QString SpeechOutputs::settingValue(SpeechOutput output)
{
    switch (output) {
    case SpeechOutput::ScreenReader:
        return QStringLiteral("screenreader");
    case SpeechOutput::OwnVoice:
        break;
    }
    return QStringLiteral("voice");
}

QString SpeechOutputs::label(SpeechOutput output)
{
    switch (output) {
    case SpeechOutput::ScreenReader:
        return QCoreApplication::translate("SpeechOutputs", "Bildschirmleser");
    case SpeechOutput::OwnVoice:
        break;
    }
    return QCoreApplication::translate("SpeechOutputs", "eigene Stimme");
}

std::optional<SpeechOutput> SpeechOutputs::stored(const QString& value,
                                                  const QVector<SpeechOutput>& built)
{
    // Only built outputs are compared, so "screenreader" in a build without that output counts as
    // nothing stored, just like an unknown value.
    for (const SpeechOutput output : built) {
        if (value == settingValue(output)) {
            return output;
        }
    }
    return std::nullopt;
}

SpeechOutput SpeechOutputs::chosen(const QString& value, bool screenReaderRuns,
                                   const QVector<SpeechOutput>& built)
{
    if (const std::optional<SpeechOutput> output = stored(value, built)) {
        return *output;
    }
    if (screenReaderRuns && built.contains(SpeechOutput::ScreenReader)) {
        return SpeechOutput::ScreenReader;
    }
    // The list must not be empty, as its first entry is the last resort.
    return built.contains(SpeechOutput::OwnVoice) ? SpeechOutput::OwnVoice : built.first();
}

bool SpeechOutputs::screenReaderRuns()
{
#ifdef Q_OS_WIN
    BOOL runs = FALSE;
    // The return value tells only whether the query worked; the answer itself is in `runs`.
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &runs, 0) && runs;
#else
    return false;
#endif
}
