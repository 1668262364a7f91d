#pragma once

#include "console/EscapeSequenceReader.h"

#include <QByteArray>
#include <QString>

#include <utility>

// Turns the byte chunks of one connection into text for the console, the log and the prompt
// search. A chunk may end inside a UTF-8 character or an escape sequence of any kind; that
// unfinished tail waits in front of the next chunk, so neither shows as broken text, and so do
// sequences at the very end, such as colour changes, which belong to the text that follows. This is
// the only place that holds anything back: the console shows what it is given at once. NUL bytes
// are dropped.
class IncomingText
{
public:
    // What may wait at most; an unfinished escape sequence longer than this is no sequence and
    // is shown as text.
    static constexpr int maxCarry = EscapeSequenceReader::longestSequence;

    // The text of what waited and the given bytes, without an unfinished tail.
    QString take(const char* bytes, int count);
    // Everything that still waits, as text; for the end of a connection, or when the server
    // has gone quiet with a sequence that it never ends.
    QString flush();
    bool holdsText() const { return !pendingText.isEmpty(); }

private:
    // A cut UTF-8 character, and before it in the stream the text that waits.
    QByteArray pendingBytes;
    QString pendingText;
};

// Finds a marker in a stream of chunk texts, also where a chunk boundary cuts through it.
class MarkerWatch
{
public:
    explicit MarkerWatch(QString marker) : marker(std::move(marker)) {}

    // True when the marker lies in this chunk or runs into it from the previous ones.
    bool foundIn(const QString& chunk);
    void reset() { tail.clear(); }

private:
    QString marker;
    QString tail;
};
