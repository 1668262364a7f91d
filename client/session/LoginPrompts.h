#pragma once

#include "session/IncomingText.h"

#include <QString>

// Reads one connection's text for the automatic login and tells which prompt to answer. The
// name prompt counts wherever it appears; the password prompt only after the name the login
// itself sent in this connection, only in the newest line the server sent since, and only
// until the player answers the server themselves: a greeting, a page or another program's
// prompt that says "Password" gets nothing. Both are matched on the text without escape
// sequences, so a colour change inside a prompt does not hide it.
class LoginPrompts
{
public:
    enum class Prompt
    {
        None,
        Name,
        Password,
    };

    LoginPrompts();

    // What this piece of server text asks for, given to it in order.
    Prompt take(const QString& chunk);
    // The name went out for the prompt last reported: from the next piece on, a password
    // prompt counts.
    void nameSent();
    // The player sent a line of their own. After the name, the login is theirs from then on and
    // no later prompt counts; before it, the name prompt still does.
    void playerSent();
    // A new connection: nothing sent, nothing seen.
    void reset();

    // What of an unfinished line is kept at most; a prompt is short.
    static constexpr int maxLineLength = 1024;

private:
    enum class Phase
    {
        AwaitingName,
        AwaitingPassword,
        Done,
    };

    Phase phase = Phase::AwaitingName;
    MarkerWatch namePrompt;
    // The server's line being written since the name was sent, without escape sequences.
    QString unfinishedLine;
};
