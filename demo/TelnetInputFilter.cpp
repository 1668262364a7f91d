/*
 * Runs a telnet byte stream through a five-state machine that passes text on and swallows
 * commands. The state and the bytes of an unfinished subnegotiation are members, so a sequence cut
 * between two feed calls continues in the next one. A subnegotiation closed by IAC SE goes to
 * finishSubnegotiation, which keeps a terminal type report and ignores the rest.
 */
#include "TelnetInputFilter.h"

#include "TelnetCodes.h"

using namespace TelnetCodes;

QByteArray TelnetInputFilter::feed(const QByteArray& raw)
{
    QByteArray text;
    for (const char byte : raw) {
        switch (state) {
        case State::Data:
            if (byte == iac) {
                state = State::Iac;
            } else {
                text.append(byte);
            }
            break;
        case State::Iac:
            if (byte == iac) {
                text.append(byte);
                state = State::Data;
            } else if (byte == sb) {
                subnegotiation.clear();
                state = State::Sub;
            } else if (byte == will || byte == wont || byte == doOption || byte == dont) {
                state = State::Option;
            } else {
                state = State::Data;
            }
            break;
        case State::Option:
            // This byte is the option number; IAC WILL 1 therefore adds nothing to the text.
            state = State::Data;
            break;
        case State::Sub:
            if (byte == iac) {
                state = State::SubIac;
            } else {
                subnegotiation.append(byte);
            }
            break;
        case State::SubIac:
            if (byte == iac) {
                subnegotiation.append(byte);
                state = State::Sub;
            } else {
                // IAC SE ends it; anything else is malformed and ends it just the same.
                if (byte == se) {
                    finishSubnegotiation();
                }
                state = State::Data;
            }
            break;
        }
    }
    return text;
}

void TelnetInputFilter::finishSubnegotiation()
{
    // The size test must come first, because at() needs both bytes to exist. The bytes 24, 0, 'v',
    // 't' store "vt"; 24, 0 alone stores an empty name that still counts as reported.
    if (subnegotiation.size() < 2 || subnegotiation.at(0) != TelnetCodes::terminalType ||
        subnegotiation.at(1) != terminalIs) {
        return;
    }
    terminal = subnegotiation.mid(2);
    terminalReported = true;
}
