#include "telnet/ConnectionPhases.h"

namespace {
using Phase = ConnectionPhases::Phase;
using Event = ConnectionPhases::Event;
using Reason = ConnectionPhases::EndReason;
using Step = ConnectionPhases::Step;
using A = ConnectionPhases::Action;
using State = QAbstractSocket::SocketState;

struct Row
{
    std::optional<Phase> phase; // none: in every phase
    Event event;
    Step step;
};

// Every earlier connection, timer and negotiation goes before a new attempt starts.
constexpr ConnectionPhases::Actions restart =
    A::StopHandshakeTimers | A::StopReading | A::CancelDeferred | A::Abort | A::ForgetAttempt;
// The TLS attempt goes, with whatever it learnt, before the plain connection is made.
constexpr ConnectionPhases::Actions dropTls = A::Abort | A::ForgetAttempt | A::AnnounceFallBack;
constexpr ConnectionPhases::Actions endNow = A::StopHandshakeTimers | A::StopReading | A::Abort;

// A pair not listed changes nothing.
const Row rows[] = {
    {std::nullopt, Event::ConnectPlain, {Phase::Idle, restart, Reason::None, {}, Event::Dial}},
    {std::nullopt,
     Event::ConnectPreferringTls,
     {Phase::Idle, restart, Reason::None, {}, Event::DialTls}},
    {std::nullopt,
     Event::ConnectRequiringTls,
     {Phase::Idle, restart, Reason::None, {}, Event::DialTlsOnly}},
    // Nothing of the attempt goes on, a fall-back to plain text included.
    {std::nullopt, Event::Cancel, {Phase::Idle, restart, Reason::None, State::UnconnectedState}},

    {Phase::Idle, Event::Dial, {Phase::Dialling, A::DialPlain}},
    {Phase::Idle, Event::DialTls, {Phase::TlsReaching, A::DialEncrypted}},
    {Phase::Idle, Event::DialTlsOnly, {Phase::TlsOnlyReaching, A::DialEncrypted}},
    // The end of an earlier attempt is reported as it is.
    {Phase::Idle, Event::TcpClosing, {Phase::Idle, {}, Reason::None, State::ClosingState}},
    {Phase::Idle, Event::TcpClosed, {Phase::Idle, {}, Reason::None, State::UnconnectedState}},

    {Phase::Dialling,
     Event::TcpLookingUp,
     {Phase::Dialling, {}, Reason::None, State::HostLookupState}},
    {Phase::Dialling,
     Event::TcpConnecting,
     {Phase::Dialling, {}, Reason::None, State::ConnectingState}},
    {Phase::Dialling, Event::TcpUp, {Phase::PlainSession, {}, Reason::None, State::ConnectedState}},
    {Phase::Dialling, Event::TcpClosing, {Phase::Dialling, {}, Reason::None, State::ClosingState}},
    {Phase::Dialling, Event::TcpClosed, {Phase::Idle, {}, Reason::None, State::UnconnectedState}},

    {Phase::TlsReaching,
     Event::TcpLookingUp,
     {Phase::TlsReaching, A::WatchAnswer, Reason::None, State::HostLookupState}},
    {Phase::TlsReaching,
     Event::TcpConnecting,
     {Phase::TlsReaching, A::WatchAnswer, Reason::None, State::ConnectingState}},
    // Only a server that may have no TLS at all gets a limit for its silence.
    {Phase::TlsReaching,
     Event::TcpUp,
     {Phase::TlsSilent, A::WatchAnswer | A::StartHandshakeTimer | A::StartSilenceTimer}},
    // A server remembered under another name is still the same server.
    {Phase::TlsReaching,
     Event::TcpUpAtKnownTlsServer,
     {Phase::TlsOnlySilent, A::WatchAnswer | A::StartHandshakeTimer}},
    {Phase::TlsReaching,
     Event::TcpClosed,
     {Phase::Idle, A::StopHandshakeTimers, Reason::None, State::UnconnectedState}},

    {Phase::TlsSilent, Event::FirstTlsByte, {Phase::TlsAnswered, A::StopSilenceTimer}},
    {Phase::TlsSilent,
     Event::Encrypted,
     {Phase::TlsSession, A::StopHandshakeTimers | A::ReadSoon, Reason::None,
      State::ConnectedState}},
    {Phase::TlsSilent,
     Event::SilenceTimeout,
     {Phase::Switching, A::StopHandshakeTimers | dropTls, Reason::None, {}, Event::Redial}},
    {Phase::TlsSilent, Event::HandshakeTimeout, {Phase::Idle, endNow, Reason::NoTlsAnswer}},
    // A server that was never reached, or whose certificate failed, is no case for plain text:
    // it does speak TLS, or it cannot be reached in any way. Nor is one that answered in TLS,
    // only not in a TLS this side accepts. Any other may have no TLS; the switch to plain
    // comes from the event loop, not from inside the socket's own report.
    {Phase::TlsSilent, Event::TcpClosed, {Phase::Switching, A::StopHandshakeTimers | A::Defer}},
    {Phase::TlsSilent,
     Event::CertificateFailed,
     {Phase::Idle, A::StopHandshakeTimers, Reason::None, State::UnconnectedState}},
    {Phase::TlsSilent,
     Event::TlsRefused,
     {Phase::Idle, A::StopHandshakeTimers, Reason::TlsRefused, State::UnconnectedState}},

    {Phase::TlsAnswered,
     Event::Encrypted,
     {Phase::TlsSession, A::StopHandshakeTimers | A::ReadSoon, Reason::None,
      State::ConnectedState}},
    {Phase::TlsAnswered, Event::HandshakeTimeout, {Phase::Idle, endNow, Reason::HandshakeTimeout}},
    {Phase::TlsAnswered, Event::TcpClosed, {Phase::Switching, A::StopHandshakeTimers | A::Defer}},
    {Phase::TlsAnswered,
     Event::CertificateFailed,
     {Phase::Idle, A::StopHandshakeTimers, Reason::None, State::UnconnectedState}},
    {Phase::TlsAnswered,
     Event::TlsRefused,
     {Phase::Idle, A::StopHandshakeTimers, Reason::TlsRefused, State::UnconnectedState}},

    {Phase::TlsOnlyReaching,
     Event::TcpLookingUp,
     {Phase::TlsOnlyReaching, A::WatchAnswer, Reason::None, State::HostLookupState}},
    {Phase::TlsOnlyReaching,
     Event::TcpConnecting,
     {Phase::TlsOnlyReaching, A::WatchAnswer, Reason::None, State::ConnectingState}},
    {Phase::TlsOnlyReaching,
     Event::TcpUp,
     {Phase::TlsOnlySilent, A::WatchAnswer | A::StartHandshakeTimer}},
    {Phase::TlsOnlyReaching,
     Event::TcpClosed,
     {Phase::Idle, A::StopHandshakeTimers, Reason::None, State::UnconnectedState}},

    {Phase::TlsOnlySilent, Event::FirstTlsByte, {Phase::TlsOnlyAnswered}},
    {Phase::TlsOnlySilent,
     Event::Encrypted,
     {Phase::TlsSession, A::StopHandshakeTimers | A::ReadSoon, Reason::None,
      State::ConnectedState}},
    {Phase::TlsOnlySilent, Event::HandshakeTimeout, {Phase::Idle, endNow, Reason::NoTlsAnswer}},
    {Phase::TlsOnlySilent,
     Event::TcpClosed,
     {Phase::Idle, A::StopHandshakeTimers, Reason::NoTls, State::UnconnectedState}},
    {Phase::TlsOnlySilent,
     Event::CertificateFailed,
     {Phase::Idle, A::StopHandshakeTimers, Reason::None, State::UnconnectedState}},
    {Phase::TlsOnlySilent,
     Event::TlsRefused,
     {Phase::Idle, A::StopHandshakeTimers, Reason::TlsRefused, State::UnconnectedState}},

    {Phase::TlsOnlyAnswered,
     Event::Encrypted,
     {Phase::TlsSession, A::StopHandshakeTimers | A::ReadSoon, Reason::None,
      State::ConnectedState}},
    {Phase::TlsOnlyAnswered,
     Event::HandshakeTimeout,
     {Phase::Idle, endNow, Reason::HandshakeTimeout}},
    {Phase::TlsOnlyAnswered,
     Event::TcpClosed,
     {Phase::Idle, A::StopHandshakeTimers, Reason::NoTls, State::UnconnectedState}},
    {Phase::TlsOnlyAnswered,
     Event::CertificateFailed,
     {Phase::Idle, A::StopHandshakeTimers, Reason::None, State::UnconnectedState}},
    {Phase::TlsOnlyAnswered,
     Event::TlsRefused,
     {Phase::Idle, A::StopHandshakeTimers, Reason::TlsRefused, State::UnconnectedState}},

    // What the dropped attempt reports is not the player's business.
    {Phase::Switching,
     Event::Deferred,
     {Phase::Switching, dropTls, Reason::None, {}, Event::Redial}},
    {Phase::Switching, Event::Redial, {Phase::Redialling, A::DialPlain}},

    {Phase::Redialling,
     Event::TcpUp,
     {Phase::PlainSession, {}, Reason::None, State::ConnectedState}},
    {Phase::Redialling, Event::TcpClosed, {Phase::Idle, {}, Reason::None, State::UnconnectedState}},

    // What arrived before the end is handed on before the end is reported.
    {Phase::PlainSession,
     Event::TcpClosing,
     {Phase::Closing, A::HandOnText, Reason::None, State::ClosingState}},
    {Phase::PlainSession,
     Event::TcpClosed,
     {Phase::Idle, A::HandOnText, Reason::None, State::UnconnectedState}},
    {Phase::PlainSession, Event::WriteBacklog, {Phase::Ending, A::Defer, Reason::WriteBacklog}},

    {Phase::TlsSession,
     Event::TcpClosing,
     {Phase::TlsClosing, A::HandOnText, Reason::None, State::ClosingState}},
    {Phase::TlsSession,
     Event::TcpClosed,
     {Phase::Idle, A::HandOnText, Reason::None, State::UnconnectedState}},
    {Phase::TlsSession, Event::WriteBacklog, {Phase::Ending, A::Defer, Reason::WriteBacklog}},
    // The server's close_notify ends the session, even while TCP stays up.
    {Phase::TlsSession, Event::ServerClosed, {Phase::PeerClosed, A::Defer}},
    {Phase::TlsSession, Event::TlsFailed, {Phase::Ending, A::Defer, Reason::TlsBroken}},

    {Phase::PeerClosed, Event::Deferred, {Phase::PeerClosed, A::HandOnText | A::Disconnect}},
    {Phase::PeerClosed,
     Event::TcpClosing,
     {Phase::Closing, A::HandOnText, Reason::None, State::ClosingState}},
    {Phase::PeerClosed,
     Event::TcpClosed,
     {Phase::Idle, A::HandOnText, Reason::None, State::UnconnectedState}},

    {Phase::Ending, Event::Deferred, {Phase::Idle, endNow}},
    {Phase::Ending, Event::TcpClosing, {Phase::Ending, {}, Reason::None, State::ClosingState}},
    {Phase::Ending, Event::TcpClosed, {Phase::Idle, {}, Reason::None, State::UnconnectedState}},

    {Phase::TlsClosing, Event::TlsFailed, {Phase::Ending, A::Defer, Reason::TlsBroken}},
    {Phase::TlsClosing, Event::ServerClosed, {Phase::Closing}},
    {Phase::TlsClosing, Event::TcpClosed, {Phase::Idle, {}, Reason::None, State::UnconnectedState}},

    {Phase::Closing, Event::TcpClosed, {Phase::Idle, {}, Reason::None, State::UnconnectedState}},
};

const Row* find(Phase phase, Event event)
{
    for (const Row& row : rows) {
        if (row.event == event && (!row.phase || *row.phase == phase)) {
            return &row;
        }
    }
    return nullptr;
}
} // namespace

ConnectionPhases::Step ConnectionPhases::next(Phase phase, Event event)
{
    if (const Row* row = find(phase, event)) {
        return row->step;
    }
    // Outside a handshake, what led to a close does not matter.
    if (event == Event::CertificateFailed || event == Event::TlsRefused) {
        return next(phase, Event::TcpClosed);
    }
    return {phase, {}};
}

bool ConnectionPhases::carriesText(Phase phase)
{
    return phase == Phase::PlainSession || phase == Phase::TlsSession || phase == Phase::PeerClosed;
}

bool ConnectionPhases::takesInput(Phase phase)
{
    return phase == Phase::PlainSession || phase == Phase::TlsSession;
}

bool ConnectionPhases::asksForKnownServer(Phase phase)
{
    return phase == Phase::TlsReaching;
}
