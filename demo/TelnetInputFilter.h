#pragma once

#include <QByteArray>

// The server's view of what a client sends: strips telnet commands and option replies from
// the byte stream, keeps the text, and remembers the terminal type the client reported with
// IAC SB TTYPE IS <name> IAC SE. Command sequences may be split across feeds.
class TelnetInputFilter
{
public:
    // Returns the text bytes of this piece of input (IAC IAC gives one byte 255).
    QByteArray feed(const QByteArray& raw);

    bool hasTerminalType() const { return terminalReported; }
    QByteArray terminalType() const { return terminal; }

private:
    enum class State
    {
        Data,
        Iac,
        Option,
        Sub,
        SubIac
    };

    void finishSubnegotiation();

    State state = State::Data;
    QByteArray subnegotiation;
    QByteArray terminal;
    bool terminalReported = false;
};
