/*
 * Checks the connection's state table, ConnectionPhases::next(), without a socket: it feeds named
 * events in, follows the events that steps chain, and compares the steps as text. The walks spell
 * out whole connections with the exact steps expected. A second test goes through the remaining
 * pairs of phase and event and demands that they do nothing, so that together with the restart
 * test the whole table is covered. The last tests look at the phases' properties and at what a
 * user would see of a connection, which is the shown states, the last phase and the reason for the
 * end.
 */
#include "telnet/ConnectionPhases.h"

#include <QMetaEnum>
#include <QSet>
#include <QTest>

namespace {
using Phase = ConnectionPhases::Phase;
using Event = ConnectionPhases::Event;
using Step = ConnectionPhases::Step;

// Turns a value into its name through Qt's meta-object data, so it works for the enums of
// ConnectionPhases and for the socket states in a step's report alike. The enum has to be
// registered with the meta-object system. A value without a name gives an empty string, which then
// shows up as a gap in the compared text.
template <typename Enum> QString nameOf(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

// The way back from a name, which lets the walks and rows be written as plain words. The spelling
// must match exactly, upper and lower case included.
template <typename Enum> Enum valueOf(const QString& name)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<Enum>().keyToValue(name.toLatin1().constData(), &ok);
    if (!ok) {
        // Ends the whole test program and not just the current row: a misspelt name is a mistake
        // in the test's own data, and there is no value that could be returned for it.
        qFatal("no such name: %s", qPrintable(name));
    }
    return static_cast<Enum>(value);
}

// "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState": the phase, then what is
// done, why the connection ends, what is shown and which event follows, where there is any.
QString describe(const Step& step)
{
    QString text = nameOf(step.phase);
    // The parts after the phase appear only where the step has them. A step that stays in its
    // phase and does nothing is therefore described by the bare phase name, which
    // everyPairNoWalkTakesChangesNothing() relies on.
    if (step.actions) {
        // Actions is a set of flags, so it is looked up by name and not through nameOf(), which
        // can only name a single value.
        const QMetaEnum actions = ConnectionPhases::staticMetaObject.enumerator(
            ConnectionPhases::staticMetaObject.indexOfEnumerator("Actions"));
        // Joins the names of the set flags with "|". Their order comes from Qt and the value
        // alone, not from the order in which the table combines them, so expected texts have to
        // use Qt's order.
        text += " do " + QString::fromLatin1(actions.valueToKeys(int(step.actions)));
    }
    if (step.reason != ConnectionPhases::EndReason::None) {
        text += " for " + nameOf(step.reason);
    }
    // The report is optional: an empty one means that the step shows nothing new, which differs
    // from showing UnconnectedState.
    if (step.report) {
        text += " show " + nameOf(*step.report);
    }
    if (step.then) {
        text += " then " + nameOf(*step.then);
    }
    return text;
}

// Connections one after the other, step by step: each event with the step it takes, chained
// events followed the way the socket follows them. A connect or a cancel starts over ("start
// over" is the restart step, which the connect test checks in every phase). Together the walks
// take every step of the table that does something.
struct Walk
{
    // Becomes the title of the test row, so it has to tell the walks apart in a failure message.
    const char* name;
    // Only the events that come from outside, separated by single spaces. Chained events such as
    // Dial or Redial are left out, because walkThrough() adds them itself.
    const char* events;
    // One entry for each step taken, chained ones included. The first walk below feeds 9 events
    // and lists 11 steps, since each of its two connects chains a Dial.
    QStringList steps;
};
// A walk starts in Idle and keeps its phase from one event to the next, also across several
// connections. Example: when a server stays silent after TcpUp, SilenceTimeout leads to Switching
// and chains Redial, Redial leads to Redialling and dials plain, and the next TcpUp gives a
// PlainSession. The event strings are joined from several literals, so each piece but the last has
// to end with a space; without it two names would run together and valueOf() would stop the
// program.
const Walk walks[] = {
    {"plain by choice: looked up, connected, closed from either side",
     "ConnectPlain TcpLookingUp TcpConnecting TcpUp TcpClosing TcpClosed "
     "ConnectPlain TcpUp TcpClosed",
     {
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "TcpLookingUp: Dialling show HostLookupState",
         "TcpConnecting: Dialling show ConnectingState",
         "TcpUp: PlainSession show ConnectedState",
         "TcpClosing: Closing do HandOnText show ClosingState",
         "TcpClosed: Idle show UnconnectedState",
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "TcpUp: PlainSession show ConnectedState",
         "TcpClosed: Idle do HandOnText show UnconnectedState",
     }},
    {"plain by choice: the attempt ends before TCP is up, however TCP reports it",
     "ConnectPlain TcpClosing TcpClosed ConnectPlain CertificateFailed ConnectPlain "
     "TlsRefused",
     {
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "TcpClosing: Dialling show ClosingState",
         "TcpClosed: Idle show UnconnectedState",
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "CertificateFailed: Idle show UnconnectedState",
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "TlsRefused: Idle show UnconnectedState",
     }},
    {"with no connection, what TCP still reports goes out as it is",
     "TcpClosing TcpClosed CertificateFailed TlsRefused",
     {
         "TcpClosing: Idle show ClosingState",
         "TcpClosed: Idle show UnconnectedState",
         "CertificateFailed: Idle show UnconnectedState",
         "TlsRefused: Idle show UnconnectedState",
     }},
    {"a plain session ends however TCP reports its close, also while closing",
     "ConnectPlain TcpUp CertificateFailed ConnectPlain TcpUp TlsRefused "
     "ConnectPlain TcpUp TcpClosing CertificateFailed ConnectPlain TcpUp TcpClosing "
     "TlsRefused",
     {
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "TcpUp: PlainSession show ConnectedState",
         "CertificateFailed: Idle do HandOnText show UnconnectedState",
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "TcpUp: PlainSession show ConnectedState",
         "TlsRefused: Idle do HandOnText show UnconnectedState",
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "TcpUp: PlainSession show ConnectedState",
         "TcpClosing: Closing do HandOnText show ClosingState",
         "CertificateFailed: Idle show UnconnectedState",
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "TcpUp: PlainSession show ConnectedState",
         "TcpClosing: Closing do HandOnText show ClosingState",
         "TlsRefused: Idle show UnconnectedState",
     }},
    {"TLS preferred: the handshake is done before or after the server's first byte",
     "ConnectPreferringTls TcpLookingUp TcpConnecting TcpUp Encrypted "
     "ConnectPreferringTls TcpUp FirstTlsByte Encrypted",
     {
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpLookingUp: TlsReaching do WatchAnswer show HostLookupState",
         "TcpConnecting: TlsReaching do WatchAnswer show ConnectingState",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "FirstTlsByte: TlsAnswered do StopSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
     }},
    {"TLS preferred: a silent server or one that closes gets a plain connection",
     "ConnectPreferringTls TcpUp SilenceTimeout TcpUp ConnectPreferringTls TcpUp "
     "TcpClosed Deferred TcpClosed ConnectPreferringTls TcpUp FirstTlsByte TcpClosed "
     "Deferred TlsRefused ConnectPreferringTls TcpUp TcpClosed Deferred "
     "CertificateFailed",
     {
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "SilenceTimeout: Switching do StopHandshakeTimers|Abort|ForgetAttempt|AnnounceFallBack "
         "then Redial",
         "Redial: Redialling do DialPlain",
         "TcpUp: PlainSession show ConnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "TcpClosed: Switching do StopHandshakeTimers|Defer",
         "Deferred: Switching do Abort|ForgetAttempt|AnnounceFallBack then Redial",
         "Redial: Redialling do DialPlain",
         "TcpClosed: Idle show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "FirstTlsByte: TlsAnswered do StopSilenceTimer",
         "TcpClosed: Switching do StopHandshakeTimers|Defer",
         "Deferred: Switching do Abort|ForgetAttempt|AnnounceFallBack then Redial",
         "Redial: Redialling do DialPlain",
         "TlsRefused: Idle show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "TcpClosed: Switching do StopHandshakeTimers|Defer",
         "Deferred: Switching do Abort|ForgetAttempt|AnnounceFallBack then Redial",
         "Redial: Redialling do DialPlain",
         "CertificateFailed: Idle show UnconnectedState",
     }},
    {"TLS preferred: an attempt that fails before or in the handshake ends without a plain one",
     "ConnectPreferringTls TcpClosed ConnectPreferringTls CertificateFailed "
     "ConnectPreferringTls TlsRefused ConnectPreferringTls TcpUp CertificateFailed "
     "ConnectPreferringTls TcpUp TlsRefused ConnectPreferringTls TcpUp FirstTlsByte "
     "CertificateFailed ConnectPreferringTls TcpUp FirstTlsByte TlsRefused",
     {
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpClosed: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "CertificateFailed: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TlsRefused: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "CertificateFailed: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "TlsRefused: Idle do StopHandshakeTimers for TlsRefused show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "FirstTlsByte: TlsAnswered do StopSilenceTimer",
         "CertificateFailed: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "FirstTlsByte: TlsAnswered do StopSilenceTimer",
         "TlsRefused: Idle do StopHandshakeTimers for TlsRefused show UnconnectedState",
     }},
    {"TLS preferred: a handshake that takes too long ends, silent or answered",
     "ConnectPreferringTls TcpUp HandshakeTimeout ConnectPreferringTls TcpUp "
     "FirstTlsByte HandshakeTimeout",
     {
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "HandshakeTimeout: Idle do StopHandshakeTimers|StopReading|Abort for NoTlsAnswer",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "FirstTlsByte: TlsAnswered do StopSilenceTimer",
         "HandshakeTimeout: Idle do StopHandshakeTimers|StopReading|Abort for HandshakeTimeout",
     }},
    {"TLS preferred at a server that spoke TLS before is TLS required",
     "ConnectPreferringTls TcpUpAtKnownTlsServer Encrypted",
     {
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUpAtKnownTlsServer: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
     }},
    {"TLS required: the handshake is done before or after the server's first byte",
     "ConnectRequiringTls TcpLookingUp TcpConnecting TcpUp Encrypted "
     "ConnectRequiringTls TcpUp FirstTlsByte Encrypted",
     {
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpLookingUp: TlsOnlyReaching do WatchAnswer show HostLookupState",
         "TcpConnecting: TlsOnlyReaching do WatchAnswer show ConnectingState",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "FirstTlsByte: TlsOnlyAnswered",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
     }},
    {"TLS required: never plain, whether the server closes or stays silent",
     "ConnectRequiringTls TcpUp TcpClosed ConnectRequiringTls TcpUp FirstTlsByte "
     "TcpClosed ConnectRequiringTls TcpUp HandshakeTimeout ConnectRequiringTls TcpUp "
     "FirstTlsByte HandshakeTimeout",
     {
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "TcpClosed: Idle do StopHandshakeTimers for NoTls show UnconnectedState",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "FirstTlsByte: TlsOnlyAnswered",
         "TcpClosed: Idle do StopHandshakeTimers for NoTls show UnconnectedState",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "HandshakeTimeout: Idle do StopHandshakeTimers|StopReading|Abort for NoTlsAnswer",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "FirstTlsByte: TlsOnlyAnswered",
         "HandshakeTimeout: Idle do StopHandshakeTimers|StopReading|Abort for HandshakeTimeout",
     }},
    {"TLS required: an attempt that fails before or in the handshake ends",
     "ConnectRequiringTls TcpClosed ConnectRequiringTls TlsRefused "
     "ConnectRequiringTls CertificateFailed ConnectRequiringTls TcpUp "
     "CertificateFailed ConnectRequiringTls TcpUp TlsRefused ConnectRequiringTls "
     "TcpUp FirstTlsByte CertificateFailed ConnectRequiringTls TcpUp FirstTlsByte "
     "TlsRefused",
     {
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpClosed: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TlsRefused: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "CertificateFailed: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "CertificateFailed: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "TlsRefused: Idle do StopHandshakeTimers for TlsRefused show UnconnectedState",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "FirstTlsByte: TlsOnlyAnswered",
         "CertificateFailed: Idle do StopHandshakeTimers show UnconnectedState",
         "ConnectRequiringTls: start over then DialTlsOnly",
         "DialTlsOnly: TlsOnlyReaching do DialEncrypted",
         "TcpUp: TlsOnlySilent do WatchAnswer|StartHandshakeTimer",
         "FirstTlsByte: TlsOnlyAnswered",
         "TlsRefused: Idle do StopHandshakeTimers for TlsRefused show UnconnectedState",
     }},
    {"a TLS session ends however TCP reports its close",
     "ConnectPreferringTls TcpUp Encrypted TcpClosed ConnectPreferringTls TcpUp "
     "Encrypted TlsRefused ConnectPreferringTls TcpUp Encrypted CertificateFailed",
     {
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "TcpClosed: Idle do HandOnText show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "TlsRefused: Idle do HandOnText show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "CertificateFailed: Idle do HandOnText show UnconnectedState",
     }},
    {"the server's close_notify: this side hands on the text and ends TCP",
     "ConnectPreferringTls TcpUp Encrypted ServerClosed Deferred TcpClosing "
     "TcpClosed ConnectPreferringTls TcpUp Encrypted ServerClosed TcpClosed "
     "ConnectPreferringTls TcpUp Encrypted ServerClosed CertificateFailed "
     "ConnectPreferringTls TcpUp Encrypted ServerClosed TlsRefused",
     {
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "ServerClosed: PeerClosed do Defer",
         "Deferred: PeerClosed do HandOnText|Disconnect",
         "TcpClosing: Closing do HandOnText show ClosingState",
         "TcpClosed: Idle show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "ServerClosed: PeerClosed do Defer",
         "TcpClosed: Idle do HandOnText show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "ServerClosed: PeerClosed do Defer",
         "CertificateFailed: Idle do HandOnText show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "ServerClosed: PeerClosed do Defer",
         "TlsRefused: Idle do HandOnText show UnconnectedState",
     }},
    {"a closing TLS session: a TLS failure still ends it, the server's close does not",
     "ConnectPreferringTls TcpUp Encrypted TcpClosing ServerClosed TcpClosed "
     "ConnectPreferringTls TcpUp Encrypted TcpClosing TlsFailed Deferred "
     "ConnectPreferringTls TcpUp Encrypted TcpClosing TcpClosed ConnectPreferringTls "
     "TcpUp Encrypted TcpClosing CertificateFailed ConnectPreferringTls TcpUp "
     "Encrypted TcpClosing TlsRefused",
     {
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "TcpClosing: TlsClosing do HandOnText show ClosingState",
         "ServerClosed: Closing",
         "TcpClosed: Idle show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "TcpClosing: TlsClosing do HandOnText show ClosingState",
         "TlsFailed: Ending do Defer for TlsBroken",
         "Deferred: Idle do StopHandshakeTimers|StopReading|Abort",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "TcpClosing: TlsClosing do HandOnText show ClosingState",
         "TcpClosed: Idle show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "TcpClosing: TlsClosing do HandOnText show ClosingState",
         "CertificateFailed: Idle show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "TcpClosing: TlsClosing do HandOnText show ClosingState",
         "TlsRefused: Idle show UnconnectedState",
     }},
    {"this side ends a session the server stopped reading or whose TLS broke",
     "ConnectPlain TcpUp WriteBacklog Deferred ConnectPreferringTls TcpUp Encrypted "
     "WriteBacklog TcpClosing TcpClosed ConnectPreferringTls TcpUp Encrypted "
     "TlsFailed TlsRefused ConnectPreferringTls TcpUp Encrypted TlsFailed "
     "CertificateFailed",
     {
         "ConnectPlain: start over then Dial",
         "Dial: Dialling do DialPlain",
         "TcpUp: PlainSession show ConnectedState",
         "WriteBacklog: Ending do Defer for WriteBacklog",
         "Deferred: Idle do StopHandshakeTimers|StopReading|Abort",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "WriteBacklog: Ending do Defer for WriteBacklog",
         "TcpClosing: Ending show ClosingState",
         "TcpClosed: Idle show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "TlsFailed: Ending do Defer for TlsBroken",
         "TlsRefused: Idle show UnconnectedState",
         "ConnectPreferringTls: start over then DialTls",
         "DialTls: TlsReaching do DialEncrypted",
         "TcpUp: TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer",
         "Encrypted: TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState",
         "TlsFailed: Ending do Defer for TlsBroken",
         "CertificateFailed: Idle show UnconnectedState",
     }},
};

// The part that the three connects and the cancel have in common, written as describe() prints it.
// What follows it differs: a chained dial event after a connect, a report after a cancel. A change
// to the restart step in the table has to be repeated here, or the walks stop showing "start over"
// and the connect test fails in every phase.
const char* const restart =
    "Idle do StopHandshakeTimers|StopReading|CancelDeferred|Abort|ForgetAttempt";

// What one walk yields: the texts to compare with the expected steps, and the table entries it
// touched, which the test for the remaining pairs subtracts from all pairs.
struct Walked
{
    QStringList steps;   // "event: step"
    QSet<QString> pairs; // "phase, event" of every step taken
};

// Runs the events through the table and writes down each step. It keeps nothing but the current
// phase and carries out no action, so an event that an action would cause in the real socket, such
// as the TcpClosed after an abort, occurs only if the walk names it.
Walked walkThrough(const QString& events)
{
    Walked walked;
    Phase phase = Phase::Idle;
    for (const QString& name : events.split(' ')) {
        std::optional<Event> event = valueOf<Event>(name);
        // Follows the chain until a step names no further event, before the next outside event is
        // taken. Example: ConnectPlain in Idle stays in Idle and chains Dial, and Dial moves on to
        // Dialling and chains nothing, so one name has produced two steps. A chain in the table
        // that led back to itself would keep this loop from ending.
        while (event) {
            const Step step = ConnectionPhases::next(phase, *event);
            // Noted before the phase moves on, because the table entry belongs to the phase in
            // which the event arrived.
            walked.pairs << QString("%1, %2").arg(nameOf(phase), nameOf(*event));
            QString shown = describe(step);
            // Shortens only the common beginning and keeps the rest, so "then Dial", "then
            // DialTls" and "then DialTlsOnly" remain visible and a connect that chains the wrong
            // dial event still fails its walk.
            if (shown.startsWith(QLatin1String(restart))) {
                shown.replace(0, int(qstrlen(restart)), QStringLiteral("start over"));
            }
            walked.steps << nameOf(*event) + ": " + shown;
            phase = step.phase;
            // Empty for most steps, which ends the inner loop and lets the next outside event in.
            event = step.then;
        }
    }
    return walked;
}
} // namespace

// Qt Test calls each slot once for every row that the slot of the same name with "_data" has
// added, and once only where there is no such slot. The tests share no members, so each can run
// alone and in any order.
class ConnectionPhasesTest : public QObject
{
    Q_OBJECT

private slots:
    void aWalkTakesItsStepsInTurn_data();
    void aWalkTakesItsStepsInTurn();
    void everyPairNoWalkTakesChangesNothing();
    void aConnectStartsOverFromEveryPhase_data();
    void aConnectStartsOverFromEveryPhase();
    void onlyASessionCarriesTextAndTakesInput_data();
    void onlyASessionCarriesTextAndTakesInput();
    void aConnectionWalksThroughItsPhasesToItsEnd_data();
    void aConnectionWalksThroughItsPhasesToItsEnd();
};

void ConnectionPhasesTest::aWalkTakesItsStepsInTurn_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("steps");
    // Each walk becomes a row of its own, so one that fails does not keep the others from being
    // checked.
    for (const Walk& walk : walks) {
        QTest::newRow(walk.name) << walk.events << walk.steps;
    }
}

void ConnectionPhasesTest::aWalkTakesItsStepsInTurn()
{
    QFETCH(QString, events);
    QFETCH(QStringList, steps);
    // Compares the lists entry by entry, so a failure names the first step that differs. Later
    // entries can differ merely because the phase was already another one by then.
    QCOMPARE(walkThrough(events).steps, steps);
}

// So a row that is added to the table, or changed from doing nothing, shows here until a walk
// takes it. The connects and the cancel are the next test's.
void ConnectionPhasesTest::everyPairNoWalkTakesChangesNothing()
{
    // Phases and events come from the meta-object data and not from a list kept here, so a new
    // phase or event is included as soon as it is declared.
    const QMetaEnum phases = QMetaEnum::fromType<Phase>();
    const QMetaEnum events = QMetaEnum::fromType<Event>();
    // Left out because they act in every phase, while the walks send them only from some. Without
    // the exception each phase that no walk reconnects from would be reported.
    const QStringList connects{"ConnectPlain", "ConnectPreferringTls", "ConnectRequiringTls",
                               "Cancel"};
    QSet<QString> taken;
    for (const Walk& walk : walks) {
        // Walks each connection again instead of sharing results with the walk test, so this test
        // gives the same answer when it is run alone. The pairs have the same "phase, event" form
        // as those built in the loops below.
        taken += walkThrough(QString::fromLatin1(walk.events)).pairs;
    }
    QStringList untaken;
    for (int p = 0; p < phases.keyCount(); ++p) {
        for (int e = 0; e < events.keyCount(); ++e) {
            const QString pair = QString("%1, %2").arg(phases.key(p), events.key(e));
            if (taken.contains(pair) || connects.contains(events.key(e))) {
                continue;
            }
            const Step step = ConnectionPhases::next(static_cast<Phase>(phases.value(p)),
                                                     static_cast<Event>(events.value(e)));
            // The bare phase name means no change, no action, no reason, no report and no chained
            // event. Example: no walk sends SilenceTimeout in TlsOnlySilent, so that step must
            // read just "TlsOnlySilent"; if the table let it fall back to plain there, the pair
            // would be listed with its step.
            if (describe(step) != phases.key(p)) {
                untaken << pair + ": " + describe(step);
            }
        }
    }
    // Compared as one joined text, so that a failure lists all the pairs at once and not only the
    // first.
    QCOMPARE(untaken.join("; "), QString());
}

// Takes every phase from the meta-object data, so a new phase has to support starting over without
// being added here.
void ConnectionPhasesTest::aConnectStartsOverFromEveryPhase_data()
{
    QTest::addColumn<Phase>("phase");
    const QMetaEnum phases = QMetaEnum::fromType<Phase>();
    for (int i = 0; i < phases.keyCount(); ++i) {
        QTest::newRow(phases.key(i)) << static_cast<Phase>(phases.value(i));
    }
}

// The four events share the clean-up in the restart text and differ only in what comes after it. A
// connect shows nothing itself and chains the dial event for its kind of connection; a cancel
// chains nothing and shows UnconnectedState, since no later step would do so.
void ConnectionPhasesTest::aConnectStartsOverFromEveryPhase()
{
    QFETCH(Phase, phase);
    QCOMPARE(describe(ConnectionPhases::next(phase, Event::ConnectPlain)),
             QString(restart) + " then Dial");
    QCOMPARE(describe(ConnectionPhases::next(phase, Event::ConnectPreferringTls)),
             QString(restart) + " then DialTls");
    QCOMPARE(describe(ConnectionPhases::next(phase, Event::ConnectRequiringTls)),
             QString(restart) + " then DialTlsOnly");
    QCOMPARE(describe(ConnectionPhases::next(phase, Event::Cancel)),
             QString(restart) + " show UnconnectedState");
}

// The expected properties of each phase, written out by hand so that they do not merely repeat the
// code under test. Unlike the tests that read the meta-object data, this one does not notice a new
// phase: it needs a row of its own here.
void ConnectionPhasesTest::onlyASessionCarriesTextAndTakesInput_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("carriesText");
    QTest::addColumn<bool>("takesInput");
    QTest::addColumn<bool>("asksForKnownServer");
    // The phase's name serves as the row's title and as its first column, from which the test gets
    // the value back with valueOf().
    const auto row = [](const char* phase, bool text, bool input, bool asks) {
        QTest::newRow(phase) << phase << text << input << asks;
    };
    row("Idle", false, false, false);
    row("Dialling", false, false, false);
    // The only phase where the answer matters. With TLS preferred, TcpUp leads to TlsSilent, which
    // may still fall back to plain, while TcpUpAtKnownTlsServer leads to TlsOnlySilent, which may
    // not. With TLS required both the way and the outcome are settled before.
    row("TlsReaching", false, false, true);
    row("TlsSilent", false, false, false);
    row("TlsAnswered", false, false, false);
    row("TlsOnlyReaching", false, false, false);
    row("TlsOnlySilent", false, false, false);
    row("TlsOnlyAnswered", false, false, false);
    row("Switching", false, false, false);
    row("Redialling", false, false, false);
    // The two sessions are the only phases that both carry text and take input.
    row("PlainSession", true, true, false);
    row("TlsSession", true, true, false);
    // The server has ended its side, so input has nowhere to go, but text received before that is
    // still waiting: the deferred step hands it on and only then disconnects.
    row("PeerClosed", true, false, false);
    // This side has given the connection up here, so nothing more is handed on, as the walks
    // through Ending show.
    row("Ending", false, false, false);
    // The step that enters TlsClosing or Closing from a session has already handed the text on, so
    // neither phase carries any itself.
    row("TlsClosing", false, false, false);
    row("Closing", false, false, false);
}

void ConnectionPhasesTest::onlyASessionCarriesTextAndTakesInput()
{
    QFETCH(QString, phase);
    QFETCH(bool, carriesText);
    QFETCH(bool, takesInput);
    QFETCH(bool, asksForKnownServer);
    QCOMPARE(ConnectionPhases::carriesText(valueOf<Phase>(phase)), carriesText);
    QCOMPARE(ConnectionPhases::takesInput(valueOf<Phase>(phase)), takesInput);
    QCOMPARE(ConnectionPhases::asksForKnownServer(valueOf<Phase>(phase)), asksForKnownServer);
}

// The events of whole connections, with the chained events followed the way the socket follows
// them. What an abort reports arrives inside its step, in the step's phase and before a chained
// event; it is listed only where no event is chained.
void ConnectionPhasesTest::aConnectionWalksThroughItsPhasesToItsEnd_data()
{
    // Only the outside events, as in the walks. The outcome reads "last phase shown states in
    // order", followed by "for reason" where one is left, and says nothing of the steps between.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("plain by choice, closed by the server")
        << "ConnectPlain TcpLookingUp TcpConnecting TcpUp TcpClosed"
        << "Idle shown HostLookupState ConnectingState ConnectedState UnconnectedState";
    // The close without an answer leads to Switching, and Deferred dials again without TLS. The
    // second look-up and connecting come in Redialling and show nothing, so each state appears
    // just once although TCP goes through them twice.
    QTest::newRow("TLS preferred, a plain server talks first")
        << "ConnectPreferringTls TcpLookingUp TcpConnecting TcpUp TcpClosed Deferred "
           "TcpLookingUp TcpConnecting TcpUp"
        << "PlainSession shown HostLookupState ConnectingState ConnectedState";
    // Here the timeout starts the switch at once, so no Deferred is needed between it and the
    // second attempt.
    QTest::newRow("TLS preferred, a plain server stays silent")
        << "ConnectPreferringTls TcpLookingUp TcpUp SilenceTimeout TcpLookingUp TcpUp"
        << "PlainSession shown HostLookupState ConnectedState";
    // TcpUpAtKnownTlsServer has led to TlsOnlySilent, so SilenceTimeout passes without effect and
    // only HandshakeTimeout ends the attempt. The reason is set in that step and is still there
    // after the two closing events that Idle merely shows.
    QTest::newRow("TLS preferred, a known server stays silent")
        << "ConnectPreferringTls TcpLookingUp TcpUpAtKnownTlsServer SilenceTimeout "
           "HandshakeTimeout TcpClosing TcpClosed"
        << "Idle shown HostLookupState ClosingState UnconnectedState for NoTlsAnswer";
    // FirstTlsByte stands for the first byte of any kind, here the plain server's greeting. The
    // connection still ends with NoTls when TCP closes, and the late Deferred finds Idle and does
    // nothing.
    QTest::newRow("TLS required, a plain server talks first")
        << "ConnectRequiringTls TcpLookingUp TcpUp FirstTlsByte TcpClosed Deferred"
        << "Idle shown HostLookupState UnconnectedState for NoTls";
    // The step gives no reason of its own for a failed certificate, so the outcome has no "for"
    // part. There is no plain attempt either, though TLS was only preferred.
    QTest::newRow("TLS preferred, the certificate fails")
        << "ConnectPreferringTls TcpLookingUp TcpUp FirstTlsByte CertificateFailed Deferred"
        << "Idle shown HostLookupState UnconnectedState";
    // ServerClosed only defers. Deferred then hands on the text and disconnects, which is why
    // ClosingState shows up before UnconnectedState.
    QTest::newRow("TLS, the server's close_notify while TCP stays up")
        << "ConnectPreferringTls TcpLookingUp TcpUp FirstTlsByte Encrypted ServerClosed "
           "Deferred TcpClosing TcpClosed"
        << "Idle shown HostLookupState ConnectedState ClosingState UnconnectedState";
    // The first reason wins: TlsFailed leads to Ending, where the WriteBacklog that follows has no
    // effect. Deferred aborts without a reason of its own, so TlsBroken remains to the end.
    QTest::newRow("TLS, a failure after the handshake")
        << "ConnectRequiringTls TcpUp Encrypted TlsFailed WriteBacklog Deferred TcpClosing "
           "TcpClosed"
        << "Idle shown ConnectedState ClosingState UnconnectedState for TlsBroken";
    // The same two events the other way round, so this time WriteBacklog is the reason that stays.
    QTest::newRow("plain, a server that never reads")
        << "ConnectPlain TcpUp WriteBacklog TlsFailed Deferred TcpClosing TcpClosed"
        << "Idle shown ConnectedState ClosingState UnconnectedState for WriteBacklog";
    // The second connect's restart step contains ForgetAttempt, which clears WriteBacklog; the
    // outcome therefore ends without "for".
    QTest::newRow("a new connect forgets the reason of the last end")
        << "ConnectPlain TcpUp WriteBacklog Deferred TcpClosed ConnectPlain TcpLookingUp"
        << "Dialling shown ConnectedState UnconnectedState HostLookupState";
}

// Follows the events as walkThrough() does, but keeps only what lasts or is visible: the phase,
// the latest reason and the states shown. It checks that steps fit together over a whole
// connection, where the walk test checks each step by itself.
void ConnectionPhasesTest::aConnectionWalksThroughItsPhasesToItsEnd()
{
    QFETCH(QString, events);
    QFETCH(QString, outcome);
    Phase phase = Phase::Idle;
    auto reason = ConnectionPhases::EndReason::None;
    QStringList shown;
    for (const QString& name : events.split(' ')) {
        std::optional<Event> event = valueOf<Event>(name);
        while (event) {
            const Step step = ConnectionPhases::next(phase, *event);
            phase = step.phase;
            // A step without a reason leaves the earlier one alone. That is needed because the
            // closing events arrive after the step that gave the reason, as with HandshakeTimeout
            // followed by TcpClosing and TcpClosed.
            if (step.reason != ConnectionPhases::EndReason::None) {
                reason = step.reason;
            }
            // Comes after the reason is taken over, so a step that forgets the attempt leaves none
            // behind. Besides a restart, the fall-back to plain does this too, so the plain
            // connection starts without a reason from the TLS attempt.
            if (step.actions.testFlag(ConnectionPhases::ForgetAttempt)) {
                reason = ConnectionPhases::EndReason::None;
            }
            // Kept in order and with repeats, so a state shown twice or too early changes the
            // outcome.
            if (step.report) {
                shown << nameOf(*step.report);
            }
            event = step.then;
        }
    }
    QString result = nameOf(phase) + " shown " + shown.join(' ');
    if (reason != ConnectionPhases::EndReason::None) {
        result += " for " + nameOf(reason);
    }
    QCOMPARE(result, outcome);
}

// No application object is created. None is needed, because the tests only call static functions
// of ConnectionPhases and use no socket, timer or event loop.
QTEST_APPLESS_MAIN(ConnectionPhasesTest)
#include "ConnectionPhasesTest.moc"
