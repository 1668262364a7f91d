/*
 * Follows the login in one direction, from name to password to done, and reports at most one
 * prompt for each piece of text. Reporting the name does not move the phase on: the caller must
 * confirm with nameSent(), while a reported password ends the search until reset().
 */
#include "session/LoginPrompts.h"

#include "console/ShownText.h"

#include <QStringList>

namespace {

constexpr char namePromptMarker[] = "Spieler) ?";
constexpr char passwordPromptMarker[] = "Password";

bool isBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

} // namespace

LoginPrompts::LoginPrompts() : namePrompt(QLatin1String(namePromptMarker)) {}

LoginPrompts::Prompt LoginPrompts::take(const QString& chunk)
{
    const QString text = withoutEscapeSequences(chunk);
    switch (phase) {
    case Phase::AwaitingName:
        return namePrompt.foundIn(text) ? Prompt::Name : Prompt::None;
    case Phase::AwaitingPassword: {
        // A prompt usually has no line end yet; one that has is still the newest line when
        // only the end follows it.
        const QStringList lines = (unfinishedLine + text).split(QLatin1Char('\n'));
        // Carries a prompt cut between two pieces: "Pass" waits here and matches once "word"
        // follows.
        unfinishedLine = lines.last().right(maxLineLength);
        auto newest = lines.crbegin();
        // Stops at the first line at the latest, so newest can be read even when all lines are
        // blank.
        while (newest != lines.crend() - 1 && isBlank(*newest)) {
            ++newest;
        }
        if (!newest->contains(QLatin1String(passwordPromptMarker))) {
            return Prompt::None;
        }
        phase = Phase::Done;
        return Prompt::Password;
    }
    case Phase::Done:
        break;
    }
    return Prompt::None;
}

void LoginPrompts::nameSent()
{
    phase = Phase::AwaitingPassword;
    unfinishedLine.clear();
}

void LoginPrompts::playerSent()
{
    if (phase == Phase::AwaitingPassword) {
        phase = Phase::Done;
    }
}

void LoginPrompts::reset()
{
    phase = Phase::AwaitingName;
    namePrompt.reset();
    unfinishedLine.clear();
}
