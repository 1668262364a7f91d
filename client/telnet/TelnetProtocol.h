#pragma once

#include <QByteArray>
#include <QLoggingCategory>

#include <array>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcTelnet)

// The telnet side of the game connection without the socket: strips commands from the incoming
// bytes, folds line-end pairs, answers option requests with a fixed policy and escapes outgoing
// bytes. It never starts a negotiation itself.
class TelnetProtocol
{
public:
    enum class ParseState
    {
        Data,
        Iac,
        IacSb,
        IacWill,
        IacDo,
        IacWont,
        IacDont,
        IacSbIac,
        SbData,
        SbDataIac,
        AfterCr,
        AfterCrCr,
        AfterLf,
    };

    // How the protocol reaches its connection. Answers and escaped data go to write; the events
    // fire at the point of parsing, before the text of the same input is returned. write and
    // isConnected are required, the events may stay empty.
    struct Hooks
    {
        std::function<void(const char* data, int len)> write;
        std::function<bool()> isConnected;
        std::function<void()> endOfRecord;
        std::function<void(bool echo)> echoLocal;
        // GA or EOR: the text before it is a prompt, complete even without a line end. The
        // prompt ends after the first textLength bytes of the text of this parseInput.
        std::function<void(int textLength)> promptMark;
    };

    explicit TelnetProtocol(Hooks hooks);

    // Forgets every negotiation and any half-parsed sequence, as for a new connection.
    void reset();

    // Parses len bytes; the text bytes go to text, which must have room for len bytes (the text
    // is never longer than the input). Returns the number of text bytes.
    int parseInput(const char* data, int len, char* text);

    // Sends data with IAC doubled and line ends translated for the current binary mode.
    void writeEscaped(const QByteArray& data);

    // The console's size in characters, reported by NAWS once the server asks for it and
    // again whenever it changes; kept across connections.
    void setWindowSize(int columns, int lines);
    // Whether the player has the client read the game aloud, as the terminal type tells it.
    void setScreenReader(bool on) { screenReader = on; }

private:
    using OptionTable = std::array<quint8, 256>;

    void answerRequest(quint8 request, quint8 option);
    void answerOnce(quint8 request, quint8 option, quint8 answer, OptionTable& received,
                    OptionTable& sent);
    void answerDoNaws();
    void writeAnswer(quint8 command, quint8 option);
    void appendToSubnegotiation(char byte);
    void finishSubnegotiation();
    void answerTerminalTypeRequest();
    void answerCharsetRequest();
    void rejectTranslationTable();
    void sendSubnegotiation(quint8 option, const QByteArray& data);
    void signalPrompt(int textLength);
    void sendWindowSize();
    bool isBinary() const;

    Hooks hooks;
    qint32 windowWidth = -1;
    qint32 windowHeight = -1;
    qint32 sentWidth = -1;
    qint32 sentHeight = -1;
    ParseState parseState = ParseState::Data;
    OptionTable doDontReceived{};
    OptionTable willWontReceived{};
    OptionTable doDontSent{};
    OptionTable willWontSent{};
    QByteArray subnegBuffer;
    qint32 subnegOption = 0;
    // Terminal-type requests answered in this connection: each names the next type.
    int terminalTypesSent = 0;
    bool screenReader = false;
};
