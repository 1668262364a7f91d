#include "telnet/TelnetProtocol.h"

#include <algorithm>
#include <cstring>
#include <utility>

// With QtInfoMsg as the threshold, the qCDebug lines below stay silent until a logging rule
// enables this category.
Q_LOGGING_CATEGORY(lcTelnet, "vexto.telnet", QtInfoMsg)

namespace {
// Commands and options by their RFC names.
namespace telnet {
constexpr quint8 IAC = 255;
constexpr quint8 DONT = 254;
constexpr quint8 DO = 253;
constexpr quint8 WONT = 252;
constexpr quint8 WILL = 251;
constexpr quint8 SB = 250;
constexpr quint8 GA = 249;
constexpr quint8 SE = 240;
constexpr quint8 EOR = 239;

constexpr quint8 OPT_BINARY = 0;
constexpr quint8 OPT_ECHO = 1;
constexpr quint8 OPT_2 = 2;
constexpr quint8 OPT_SGA = 3;
constexpr quint8 OPT_TTYPE = 24;
constexpr quint8 OPT_END_OF_RECORD = 25;
constexpr quint8 OPT_NAWS = 31;
constexpr quint8 OPT_CHARSET = 42;

// Terminal-type sub-commands.
constexpr char SUB_IS = 0;
constexpr char SUB_SEND = 1;

// Character-set sub-commands (RFC 2066).
constexpr char CHARSET_REQUEST = 1;
constexpr char CHARSET_ACCEPTED = 2;
constexpr char CHARSET_REJECTED = 3;
constexpr char CHARSET_TTABLE_IS = 4;
constexpr char CHARSET_TTABLE_REJECTED = 5;
} // namespace telnet

// Capability bits of the MUD terminal type standard (MTTS).
namespace mtts {
constexpr int ansi = 1;
constexpr int utf8 = 4;
constexpr int colors256 = 8;
constexpr int screenReader = 64;
constexpr int trueColor = 256;
} // namespace mtts

constexpr char CR = 13;
constexpr char LF = 10;
constexpr char NUL = 0;
constexpr char carriageReturnPair[] = {CR, NUL}; // how a CR is sent outside binary mode
// The terminal types, in the order a server that asks again and again hears them: the
// client's own name, the name of the terminal its console can stand in for, and the MTTS
// capabilities. The last one repeats, which tells the server that the list has ended.
constexpr char terminalType[] = "BrandorTerminal";
constexpr char standInTerminalType[] = "XTERM-256COLOR";
constexpr char capabilitiesPrefix[] = "MTTS ";
constexpr int terminalTypeCount = 3;
constexpr int consoleCapabilities = mtts::ansi | mtts::utf8 | mtts::colors256 | mtts::trueColor;

// The one character set this side speaks, and how a request may announce a translation table
// ahead of its list: the marker and one version byte.
constexpr char charset[] = "UTF-8";
constexpr char translationTableMarker[] = "[TTABLE]";
constexpr int translationTableHeader = sizeof translationTableMarker - 1 + 1;

// NAWS sends each dimension in two bytes.
constexpr int largestWindowDimension = 0xffff;

// A character-set list is the longest payload read; the cap keeps a server that never ends a
// sub-negotiation from growing the buffer without bound.
constexpr int maxSubnegotiationLength = 1024;

// The option policy: which requests this side accepts, by option. Every option not listed is
// refused both ways.
struct OptionRule
{
    quint8 option;
    bool serverMay;  // WILL is answered DO
    bool clientWill; // DO is answered WILL
    // DO is answered every time, and the window size follows: a server that asks again always
    // hears WILL.
    bool reportsWindowSize;
};
constexpr OptionRule acceptedOptions[] = {
    {telnet::OPT_BINARY, true, true, false},
    {telnet::OPT_ECHO, true, true, false},
    {telnet::OPT_2, true, true, false},
    {telnet::OPT_TTYPE, false, true, false},
    {telnet::OPT_END_OF_RECORD, true, false, false},
    {telnet::OPT_NAWS, false, true, true},
    {telnet::OPT_CHARSET, true, true, false},
};

// How each request is answered, and what a request about ECHO means for the local echo: the
// client echoes itself unless the server does.
struct RequestRule
{
    quint8 request;
    // Also picks the pair of tables that remembers the exchange: willWontReceived with doDontSent,
    // or doDontReceived with willWontSent.
    bool aboutServer; // WILL and WONT speak of the server's side, DO and DONT of the client's
    quint8 accept;
    quint8 refuse;
    bool localEcho;
    bool echoBeforeAnswer;
};
// WONT and DONT carry the same answer in both columns, since a withdrawal can only be confirmed;
// the option policy makes no difference to them.
constexpr RequestRule requestRules[] = {
    {telnet::WILL, true, telnet::DO, telnet::DONT, false, true},
    {telnet::DO, false, telnet::WILL, telnet::WONT, true, false},
    {telnet::WONT, true, telnet::DONT, telnet::DONT, true, true},
    {telnet::DONT, false, telnet::WONT, telnet::WONT, false, false},
};

// What every option not listed gets.
constexpr OptionRule refusedOption{0, false, false, false};

const OptionRule& ruleFor(quint8 option)
{
    for (const OptionRule& rule : acceptedOptions) {
        if (rule.option == option) {
            return rule;
        }
    }
    return refusedOption;
}

// The request must be one of the four in the table: reaching the end is undefined behaviour, not
// an error return. A new caller must keep to WILL, WONT, DO and DONT.
const RequestRule& ruleForRequest(quint8 request)
{
    for (const RequestRule& rule : requestRules) {
        if (rule.request == request) {
            return rule;
        }
    }
    Q_UNREACHABLE();
}

// The bytes that end a run of plain text. The cast matters where char is signed: there byte 255
// reads as -1 and would not equal IAC.
bool needsDecision(char byte)
{
    return byte == LF || byte == CR || static_cast<quint8>(byte) == telnet::IAC;
}

const char* commandName(quint8 command)
{
    // Indexed from SE (240) up to IAC (255), 16 names without gaps: SB is 250, so index 10. EOR is
    // 239, one below the table, and is handled separately.
    static const char* const names[] = {"SE", "NOP", "DM", "BRK",  "IP",   "AO", "AYT",  "EC",
                                        "EL", "GA",  "SB", "WILL", "WONT", "DO", "DONT", "IAC"};
    if (command == telnet::EOR) {
        return "EOR";
    }
    return command >= telnet::SE ? names[command - telnet::SE] : "(unknown)";
}

QByteArray optionName(int option)
{
    switch (option) {
    case telnet::OPT_BINARY:
        return "BINARY";
    case telnet::OPT_ECHO:
        return "ECHO";
    case telnet::OPT_SGA:
        return "SGA";
    case telnet::OPT_TTYPE:
        return "TTYPE";
    case telnet::OPT_END_OF_RECORD:
        return "END-OF-RECORD";
    case telnet::OPT_NAWS:
        return "NAWS";
    case telnet::OPT_CHARSET:
        return "CHARSET";
    default:
        return QByteArray::number(option);
    }
}
} // namespace

// The write and isConnected hooks are called without a check and must be set; endOfRecord and
// echoLocal may be left empty.
TelnetProtocol::TelnetProtocol(Hooks hooks) : hooks(std::move(hooks)) {}

void TelnetProtocol::reset()
{
    doDontReceived.fill(0);
    willWontReceived.fill(0);
    doDontSent.fill(0);
    willWontSent.fill(0);
    parseState = ParseState::Data;
    subnegBuffer.clear();
    subnegOption = 0;
    sentWidth = -1;
    sentHeight = -1;
    terminalTypesSent = 0;
}

int TelnetProtocol::parseInput(const char* data, int len, char* text)
{
    int count = 0;
    int i = 0;
    while (i < len) {
        const char byte = data[i];
        const auto code = static_cast<quint8>(byte);
        switch (parseState) {
        case ParseState::Data: {
            // Game servers send mostly plain text: copy whole runs at once.
            int end = i;
            while (end < len && !needsDecision(data[end])) {
                ++end;
            }
            if (end > i) {
                std::memcpy(text + count, data + i, static_cast<size_t>(end - i));
                count += end - i;
                i = end;
                continue;
            }
            if (byte == LF) {
                // Many servers end lines with LF alone; a CR that may follow belongs to it.
                text[count++] = LF;
                parseState = ParseState::AfterLf;
            } else {
                parseState = byte == CR ? ParseState::AfterCr : ParseState::Iac;
            }
            break;
        }
        case ParseState::AfterCr:
            // CR LF and CR CR are one line end; a lone CR is dropped.
            if (byte == CR || byte == LF) {
                text[count++] = LF;
                parseState = byte == CR ? ParseState::AfterCrCr : ParseState::Data;
            } else if (code == telnet::IAC) {
                parseState = ParseState::Iac;
            } else {
                text[count++] = byte;
                parseState = ParseState::Data;
            }
            break;
        case ParseState::AfterCrCr:
            // "\r\n" written through a text-mode stream arrives as CR CR LF: one line end.
            if (byte == LF) {
                parseState = ParseState::Data;
            } else if (byte == CR) {
                parseState = ParseState::AfterCr;
            } else if (code == telnet::IAC) {
                parseState = ParseState::Iac;
            } else {
                text[count++] = byte;
                parseState = ParseState::Data;
            }
            break;
        case ParseState::AfterLf:
            // The LF is out already: a CR completes the pair, anything else is parsed as data.
            if (byte == CR) {
                parseState = ParseState::Data;
            } else if (byte == LF) {
                text[count++] = LF;
            } else if (code == telnet::IAC) {
                parseState = ParseState::Iac;
            } else {
                text[count++] = byte;
                parseState = ParseState::Data;
            }
            break;
        case ParseState::Iac:
            parseState = ParseState::Data;
            if (code == telnet::IAC) {
                text[count++] = byte;
            } else if (code == telnet::EOR) {
                qCDebug(lcTelnet, "received IAC EOR");
                if (hooks.endOfRecord) {
                    hooks.endOfRecord();
                }
                signalPrompt(count);
            } else if (code == telnet::GA) {
                qCDebug(lcTelnet, "received IAC GA");
                signalPrompt(count);
            } else if (code == telnet::SB) {
                subnegBuffer.clear();
                parseState = ParseState::IacSb;
            } else if (code == telnet::WILL) {
                parseState = ParseState::IacWill;
            } else if (code == telnet::DO) {
                parseState = ParseState::IacDo;
            } else if (code == telnet::WONT) {
                parseState = ParseState::IacWont;
            } else if (code == telnet::DONT) {
                parseState = ParseState::IacDont;
            } else {
                qCDebug(lcTelnet, "ignored IAC %s (%d)", commandName(code), code);
            }
            break;
        case ParseState::IacSb:
            if (code == telnet::IAC) {
                parseState = ParseState::IacSbIac;
            } else {
                subnegBuffer.clear();
                subnegOption = code;
                parseState = ParseState::SbData;
            }
            break;
        case ParseState::IacSbIac:
            if (code == telnet::IAC) {
                qCDebug(lcTelnet, "abandoned IAC SB IAC IAC");
                subnegBuffer.clear();
                subnegOption = -1;
            }
            parseState = ParseState::Data;
            break;
        case ParseState::SbData:
            if (code == telnet::IAC) {
                parseState = ParseState::SbDataIac;
            } else {
                appendToSubnegotiation(byte);
            }
            break;
        case ParseState::SbDataIac:
            if (code == telnet::SE) {
                finishSubnegotiation();
                subnegOption = 0;
                subnegBuffer.clear();
                parseState = ParseState::Data;
            } else if (code == telnet::SB) {
                finishSubnegotiation();
                subnegBuffer.clear();
                parseState = ParseState::IacSb;
            } else if (code == telnet::IAC) {
                appendToSubnegotiation(byte);
                parseState = ParseState::SbData;
            } else {
                qCDebug(lcTelnet, "abandoned sub-negotiation of option %s at IAC %d",
                        optionName(subnegOption).constData(), code);
                subnegBuffer.clear();
                subnegOption = 0;
                parseState = ParseState::Data;
            }
            break;
        case ParseState::IacWill:
            parseState = ParseState::Data;
            answerRequest(telnet::WILL, code);
            break;
        case ParseState::IacDo:
            parseState = ParseState::Data;
            answerRequest(telnet::DO, code);
            break;
        case ParseState::IacWont:
            parseState = ParseState::Data;
            answerRequest(telnet::WONT, code);
            break;
        case ParseState::IacDont:
            parseState = ParseState::Data;
            answerRequest(telnet::DONT, code);
            break;
        }
        ++i;
    }
    return count;
}

// Decides the answer from the two tables and reports ECHO changes. For WILL ECHO the local echo
// goes off first and DO ECHO is written after; for DO ECHO, WILL is written first. The echo hook
// runs even when answerOnce stays silent on a repeat.
void TelnetProtocol::answerRequest(quint8 request, quint8 option)
{
    qCDebug(lcTelnet, "received IAC %s %s", commandName(request), optionName(option).constData());
    const RequestRule& how = ruleForRequest(request);
    const OptionRule& rule = ruleFor(option);
    const bool aboutEcho = option == telnet::OPT_ECHO && hooks.echoLocal;
    if (aboutEcho && how.echoBeforeAnswer) {
        hooks.echoLocal(how.localEcho);
    }
    if (request == telnet::DO && rule.reportsWindowSize) {
        answerDoNaws();
    } else {
        const bool accepted = how.aboutServer ? rule.serverMay : rule.clientWill;
        const quint8 answer = accepted ? how.accept : how.refuse;
        if (how.aboutServer) {
            answerOnce(request, option, answer, willWontReceived, doDontSent);
        } else {
            answerOnce(request, option, answer, doDontReceived, willWontSent);
        }
    }
    if (aboutEcho && !how.echoBeforeAnswer) {
        hooks.echoLocal(how.localEcho);
    }
}

// Writing nothing when the same exchange already happened keeps two sides that answer
// every request from looping.
void TelnetProtocol::answerOnce(quint8 request, quint8 option, quint8 answer, OptionTable& received,
                                OptionTable& sent)
{
    // Both must match. WILL ECHO is answered DO, and a second WILL ECHO gets nothing; WONT ECHO
    // then differs and gets DONT. After a refused WILL, a WONT is still answered once, because the
    // received command changed though the answer is DONT again.
    if (sent[option] == answer && received[option] == request) {
        qCDebug(lcTelnet, "already answered IAC %s %s", commandName(request),
                optionName(option).constData());
        return;
    }
    writeAnswer(answer, option);
    sent[option] = answer;
    received[option] = request;
}

// Answered every time, so a server that asks again always hears WILL NAWS and the size.
void TelnetProtocol::answerDoNaws()
{
    doDontReceived[telnet::OPT_NAWS] = telnet::DO;
    willWontSent[telnet::OPT_NAWS] = telnet::WILL;
    writeAnswer(telnet::WILL, telnet::OPT_NAWS);
    sentWidth = -1;
    sentHeight = -1;
    sendWindowSize();
}

void TelnetProtocol::writeAnswer(quint8 command, quint8 option)
{
    qCDebug(lcTelnet, "sent IAC %s %s", commandName(command), optionName(option).constData());
    const char answer[] = {static_cast<char>(telnet::IAC), static_cast<char>(command),
                           static_cast<char>(option)};
    hooks.write(answer, sizeof answer);
}

void TelnetProtocol::appendToSubnegotiation(char byte)
{
    // Bytes past the cap are dropped while parsing goes on to the closing command, so the stream
    // stays in step.
    if (subnegBuffer.size() < maxSubnegotiationLength) {
        subnegBuffer.append(byte);
    }
}

// The requests this side answers, by option and sub-command; every other sub-negotiation is
// discarded. The answers are sent whenever asked, whatever the state of the option.
void TelnetProtocol::finishSubnegotiation()
{
    struct Request
    {
        quint8 option;
        char command;
        void (TelnetProtocol::*answer)();
    };
    static constexpr Request requests[] = {
        {telnet::OPT_TTYPE, telnet::SUB_SEND, &TelnetProtocol::answerTerminalTypeRequest},
        {telnet::OPT_CHARSET, telnet::CHARSET_REQUEST, &TelnetProtocol::answerCharsetRequest},
        {telnet::OPT_CHARSET, telnet::CHARSET_TTABLE_IS, &TelnetProtocol::rejectTranslationTable},
    };
    if (!subnegBuffer.isEmpty()) {
        for (const Request& request : requests) {
            if (request.option == subnegOption && request.command == subnegBuffer.at(0)) {
                (this->*request.answer)();
                return;
            }
        }
    }
    qCDebug(lcTelnet, "ignored sub-negotiation of option %s (%d bytes)",
            optionName(subnegOption).constData(), subnegBuffer.size());
}

void TelnetProtocol::answerTerminalTypeRequest()
{
    QByteArray name;
    switch (std::min(terminalTypesSent, terminalTypeCount - 1)) {
    case 0:
        name = terminalType;
        break;
    case 1:
        name = standInTerminalType;
        break;
    default:
        name = capabilitiesPrefix +
               QByteArray::number(consoleCapabilities | (screenReader ? mtts::screenReader : 0));
        break;
    }
    ++terminalTypesSent;
    qCDebug(lcTelnet, "received IAC SB TTYPE SEND IAC SE, sent IS %s", name.constData());
    sendSubnegotiation(telnet::OPT_TTYPE, telnet::SUB_IS + name);
}

// The request lists the sets the server offers, each behind a separator that its first byte
// names: ACCEPTED when UTF-8 is among them, REJECTED otherwise.
void TelnetProtocol::answerCharsetRequest()
{
    QByteArray offer = subnegBuffer.mid(1);
    if (offer.startsWith(translationTableMarker)) {
        offer.remove(0, translationTableHeader);
    }
    if (!offer.isEmpty()) {
        const char separator = offer.at(0);
        for (const QByteArray& name : offer.mid(1).split(separator)) {
            if (name.compare(charset, Qt::CaseInsensitive) == 0) {
                qCDebug(lcTelnet, "accepted character set %s", name.constData());
                sendSubnegotiation(telnet::OPT_CHARSET, telnet::CHARSET_ACCEPTED + name);
                return;
            }
        }
    }
    qCDebug(lcTelnet, "rejected the character sets %s", offer.constData());
    sendSubnegotiation(telnet::OPT_CHARSET, QByteArray(1, telnet::CHARSET_REJECTED));
}

void TelnetProtocol::rejectTranslationTable()
{
    qCDebug(lcTelnet, "rejected a translation table");
    sendSubnegotiation(telnet::OPT_CHARSET, QByteArray(1, telnet::CHARSET_TTABLE_REJECTED));
}

// The payload goes with IAC doubled: a window 255 characters wide is a size, not a command.
void TelnetProtocol::sendSubnegotiation(quint8 option, const QByteArray& data)
{
    QByteArray message;
    message.reserve(data.size() * 2 + 5);
    message.append(static_cast<char>(telnet::IAC));
    message.append(static_cast<char>(telnet::SB));
    message.append(static_cast<char>(option));
    for (const char byte : data) {
        message.append(byte);
        if (static_cast<quint8>(byte) == telnet::IAC) {
            message.append(byte);
        }
    }
    message.append(static_cast<char>(telnet::IAC));
    message.append(static_cast<char>(telnet::SE));
    hooks.write(message.constData(), message.size());
}

void TelnetProtocol::signalPrompt(int textLength)
{
    if (hooks.promptMark) {
        hooks.promptMark(textLength);
    }
}

void TelnetProtocol::setWindowSize(int columns, int lines)
{
    windowWidth = std::clamp(columns, 0, largestWindowDimension);
    windowHeight = std::clamp(lines, 0, largestWindowDimension);
    sendWindowSize();
}

void TelnetProtocol::sendWindowSize()
{
    if (windowWidth < 0 || !hooks.isConnected() || doDontReceived[telnet::OPT_NAWS] != telnet::DO ||
        (windowWidth == sentWidth && windowHeight == sentHeight)) {
        return;
    }
    sentWidth = windowWidth;
    sentHeight = windowHeight;
    const char size[] = {static_cast<char>(windowWidth >> 8), static_cast<char>(windowWidth),
                         static_cast<char>(windowHeight >> 8), static_cast<char>(windowHeight)};
    qCDebug(lcTelnet, "sent IAC SB NAWS %d %d IAC SE", windowWidth, windowHeight);
    sendSubnegotiation(telnet::OPT_NAWS, QByteArray(size, sizeof size));
}

// Concerns the outgoing direction only: DO BINARY turns it on and a later DONT BINARY turns it
// off. WILL BINARY, about the server's own data, has no effect here.
bool TelnetProtocol::isBinary() const
{
    return doDontReceived[telnet::OPT_BINARY] == telnet::DO;
}

// Expects LF alone as the line end. Outside binary mode LF becomes CR LF and CR becomes CR NUL, so
// passing in CR LF would send CR NUL CR LF. In binary mode both go out unchanged.
void TelnetProtocol::writeEscaped(const QByteArray& data)
{
    const bool binary = isBinary();
    QByteArray out;
    // The worst case: no byte grows to more than two.
    out.reserve(data.size() * 2);
    for (const char byte : data) {
        if (byte == LF && !binary) {
            out.append(CR);
            out.append(LF);
        } else if (byte == CR && !binary) {
            out.append(carriageReturnPair, sizeof carriageReturnPair);
        } else if (static_cast<quint8>(byte) == telnet::IAC) {
            out.append(byte);
            out.append(byte);
        } else {
            out.append(byte);
        }
    }
    // Empty input does not reach the write hook.
    if (!out.isEmpty()) {
        hooks.write(out.constData(), out.size());
    }
}
