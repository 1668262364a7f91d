#pragma once

#include <QAbstractSocket>
#include <QFlags>
#include <QObject>

#include <optional>

// The phases of one game connection, from the connect to the end, as one table and without a
// socket: next() says for each phase and event which phase follows and what the socket has
// to do. The socket only turns what happens to it into events and carries out the steps.
class ConnectionPhases
{
    Q_GADGET

public:
    enum class Phase
    {
        Idle,            // no connection; what the transport reports goes out as it is
        Dialling,        // a plain connection the player chose, before TCP is up
        TlsReaching,     // TLS preferred, before TCP is up
        TlsSilent,       // TLS preferred, TCP up, no answer to the handshake yet
        TlsAnswered,     // TLS preferred, the server answered the handshake
        TlsOnlyReaching, // TLS required (or a known TLS server), before TCP is up
        TlsOnlySilent,   // TLS required, TCP up, no answer to the handshake yet
        TlsOnlyAnswered, // TLS required, the server answered the handshake
        Switching,       // the TLS attempt is dropped for a plain one
        Redialling,      // the plain connection after a TLS attempt, before TCP is up
        PlainSession,    // usable, without TLS: chosen or fallen back to
        TlsSession,      // usable, with a verified TLS session
        PeerClosed,      // the server ended the TLS session; TCP is still up
        Ending,          // this side ends the session from the event loop, for a reason
        TlsClosing,      // the TLS session is closing
        Closing,         // the connection is closing, no TLS failure matters any more
    };
    Q_ENUM(Phase)

    enum class Event
    {
        ConnectPlain,         // the player connects: without TLS,
        ConnectPreferringTls, // with TLS where the server speaks it,
        ConnectRequiringTls,  // with TLS or not at all
        Cancel,               // the player ends the attempt or the closing at once
        Dial,                 // the earlier connection is gone: plain,
        DialTls,              // TLS preferred,
        DialTlsOnly,          // TLS required
        Redial,               // the TLS attempt is gone: plain
        TcpLookingUp,
        TcpConnecting,
        TcpUp,
        TcpUpAtKnownTlsServer, // TCP up at a server that has completed a verified handshake before
        TcpClosing,
        TcpClosed,
        CertificateFailed, // TCP closed after the server's certificate did not verify
        TlsRefused,        // TCP closed after the server answered in TLS this side refuses
        FirstTlsByte,      // the first byte of an answer to the handshake
        Encrypted,         // the handshake is done and verified
        SilenceTimeout,
        HandshakeTimeout,
        ServerClosed, // the server closed its side (in TLS: its close_notify)
        TlsFailed,    // a TLS failure
        WriteBacklog, // the server stopped taking what this side has to send
        Deferred,     // the zero timer of a Defer step
    };
    Q_ENUM(Event)

    // Why this side ended a connection, when it did.
    enum class EndReason
    {
        None,
        NoTls,            // TLS required, the server answered the handshake with something else
        NoTlsAnswer,      // TLS required, no answer to the handshake in time
        TlsRefused,       // the server speaks TLS, but no TLS this side accepts
        TlsBroken,        // a TLS failure after the handshake
        HandshakeTimeout, // the server answered the handshake but did not finish it in time
        WriteBacklog,     // the server stopped taking what the client had to send
    };
    Q_ENUM(EndReason)

    // What the socket does on a step, in this order.
    enum Action
    {
        HandOnText = 1 << 0, // what is buffered goes out, while the old phase still holds
        StopHandshakeTimers = 1 << 1,
        StopSilenceTimer = 1 << 2,
        StopReading = 1 << 3,
        CancelDeferred = 1 << 4,
        Abort = 1 << 5,
        ForgetAttempt = 1 << 6, // the telnet state, the error, the TLS failure, the reason
        WatchAnswer = 1 << 7,   // learn of the first byte of an answer to the handshake
        StartHandshakeTimer = 1 << 8,
        StartSilenceTimer = 1 << 9,
        AnnounceFallBack = 1 << 10,
        DialPlain = 1 << 11,
        DialEncrypted = 1 << 12,
        ReadSoon = 1 << 13, // text may have come with the end of the handshake
        Defer = 1 << 14,    // the rest of the step comes from the event loop
        Disconnect = 1 << 15,
    };
    Q_DECLARE_FLAGS(Actions, Action)
    Q_FLAG(Actions)

    struct Step
    {
        Phase phase;
        Actions actions = {};
        EndReason reason = EndReason::None; // set before the actions, unless None
        std::optional<QAbstractSocket::SocketState> report = {}; // the session state to report
        std::optional<Event> then = {};                          // handled right after the actions
    };

    static Step next(Phase phase, Event event);

    // Whether text is read and handed on.
    static bool carriesText(Phase phase);
    // Whether the player's text and telnet answers are sent.
    static bool takesInput(Phase phase);
    // Whether TCP coming up needs to know if the server is a known TLS server.
    static bool asksForKnownServer(Phase phase);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ConnectionPhases::Actions)
