#pragma once

#include <QString>

#include <memory>

class QFile;

// The session log: what the console showed, without escape sequences, in a file of its own
// for every time logging is switched on.
class SessionLog
{
public:
    SessionLog();
    ~SessionLog();

    // A new file in the folder, named after this moment.
    void start(const QString& folder);
    void stop();
    bool isOn() const { return on; }

    // Appends the text. The first write that fails after the start or after one that worked
    // returns what the console says of it; every other write returns the empty text.
    QString write(const QString& text);

private:
    QString failureText() const;

    std::unique_ptr<QFile> file;
    bool on = false;
    // Until a write succeeds again or a new log is started.
    bool failureShown = false;
};
