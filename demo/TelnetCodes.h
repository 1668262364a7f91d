#pragma once

// Telnet bytes the demo world sends and recognises.
namespace TelnetCodes {
constexpr char se = '\xF0';
constexpr char sb = '\xFA';
constexpr char will = '\xFB';
constexpr char wont = '\xFC';
constexpr char doOption = '\xFD';
constexpr char dont = '\xFE';
constexpr char iac = '\xFF';

constexpr char echo = 1;
constexpr char terminalType = 24;
constexpr char terminalIs = 0;
constexpr char terminalSend = 1;
} // namespace TelnetCodes
