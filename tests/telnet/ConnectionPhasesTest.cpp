#include "telnet/ConnectionPhases.h"

#include <QMetaEnum>
#include <QTest>

namespace {
using Phase = ConnectionPhases::Phase;
using Event = ConnectionPhases::Event;
using Step = ConnectionPhases::Step;

template <typename Enum> QString nameOf(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

template <typename Enum> Enum valueOf(const QString& name)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<Enum>().keyToValue(name.toLatin1().constData(), &ok);
    if (!ok)
        qFatal("no such name: %s", qPrintable(name));
    return static_cast<Enum>(value);
}

// "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState": the phase, then what is
// done, why the connection ends, what is shown and which event follows, where there is any.
QString describe(const Step& step)
{
    QString text = nameOf(step.phase);
    if (step.actions) {
        const QMetaEnum actions = ConnectionPhases::staticMetaObject.enumerator(
            ConnectionPhases::staticMetaObject.indexOfEnumerator("Actions"));
        text += " do " + QString::fromLatin1(actions.valueToKeys(int(step.actions)));
    }
    if (step.reason != ConnectionPhases::EndReason::None)
        text += " for " + nameOf(step.reason);
    if (step.report)
        text += " show " + nameOf(*step.report);
    if (step.then)
        text += " then " + nameOf(*step.then);
    return text;
}

const char* const restart =
    "Idle do StopHandshakeTimers|StopReading|CancelDeferred|Abort|ForgetAttempt";
} // namespace

class ConnectionPhasesTest : public QObject
{
    Q_OBJECT

private slots:
    void eachPhaseAnswersEachEventAsListed_data();
    void eachPhaseAnswersEachEventAsListed();
    void aConnectStartsOverFromEveryPhase_data();
    void aConnectStartsOverFromEveryPhase();
    void onlyASessionCarriesTextAndTakesInput_data();
    void onlyASessionCarriesTextAndTakesInput();
    void aConnectionWalksThroughItsPhasesToItsEnd_data();
    void aConnectionWalksThroughItsPhasesToItsEnd();
};

void ConnectionPhasesTest::eachPhaseAnswersEachEventAsListed_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("step");
    const auto row = [](const char* phase, const char* event, const char* step) {
        QTest::addRow("%s, %s", phase, event) << phase << event << step;
    };
    row("Idle", "Dial", "Dialling do DialPlain");
    row("Idle", "DialTls", "TlsReaching do DialEncrypted");
    row("Idle", "DialTlsOnly", "TlsOnlyReaching do DialEncrypted");
    row("Idle", "TcpClosing", "Idle show ClosingState");
    row("Idle", "TcpClosed", "Idle show UnconnectedState");
    row("Idle", "CertificateFailed", "Idle show UnconnectedState");
    row("Idle", "Deferred", "Idle");
    row("Idle", "HandshakeTimeout", "Idle");
    row("Idle", "Redial", "Idle");

    row("Dialling", "TcpLookingUp", "Dialling show HostLookupState");
    row("Dialling", "TcpConnecting", "Dialling show ConnectingState");
    row("Dialling", "TcpUp", "PlainSession show ConnectedState");
    row("Dialling", "TcpClosing", "Dialling show ClosingState");
    row("Dialling", "TcpClosed", "Idle show UnconnectedState");
    row("Dialling", "FirstTlsByte", "Dialling");

    row("TlsReaching", "TcpLookingUp", "TlsReaching do WatchAnswer show HostLookupState");
    row("TlsReaching", "TcpConnecting", "TlsReaching do WatchAnswer show ConnectingState");
    row("TlsReaching", "TcpUp", "TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer");
    row("TlsReaching", "TcpUpAtKnownTlsServer", "TlsOnlySilent do WatchAnswer|StartHandshakeTimer");
    row("TlsReaching", "TcpClosing", "TlsReaching");
    row("TlsReaching", "TcpClosed", "Idle do StopHandshakeTimers show UnconnectedState");
    row("TlsReaching", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState");
    row("TlsReaching", "TlsRefused", "Idle do StopHandshakeTimers show UnconnectedState");

    row("TlsSilent", "FirstTlsByte", "TlsAnswered do StopSilenceTimer");
    row("TlsSilent", "Encrypted", "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState");
    row("TlsSilent", "SilenceTimeout",
        "Switching do StopHandshakeTimers|Abort|ForgetAttempt|AnnounceFallBack then Redial");
    row("TlsSilent", "HandshakeTimeout",
        "Idle do StopHandshakeTimers|StopReading|Abort for NoTlsAnswer");
    row("TlsSilent", "TcpClosing", "TlsSilent");
    row("TlsSilent", "TcpClosed", "Switching do StopHandshakeTimers|Defer");
    row("TlsSilent", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState");
    row("TlsSilent", "TlsRefused",
        "Idle do StopHandshakeTimers for TlsRefused show UnconnectedState");
    row("TlsSilent", "TlsFailed", "TlsSilent");

    row("TlsAnswered", "FirstTlsByte", "TlsAnswered");
    row("TlsAnswered", "Encrypted",
        "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState");
    row("TlsAnswered", "SilenceTimeout", "TlsAnswered");
    row("TlsAnswered", "HandshakeTimeout",
        "Idle do StopHandshakeTimers|StopReading|Abort for HandshakeTimeout");
    row("TlsAnswered", "TcpClosed", "Switching do StopHandshakeTimers|Defer");
    row("TlsAnswered", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState");
    row("TlsAnswered", "TlsRefused",
        "Idle do StopHandshakeTimers for TlsRefused show UnconnectedState");

    row("TlsOnlyReaching", "TcpLookingUp", "TlsOnlyReaching do WatchAnswer show HostLookupState");
    row("TlsOnlyReaching", "TcpConnecting", "TlsOnlyReaching do WatchAnswer show ConnectingState");
    row("TlsOnlyReaching", "TcpUp", "TlsOnlySilent do WatchAnswer|StartHandshakeTimer");
    row("TlsOnlyReaching", "TcpClosed", "Idle do StopHandshakeTimers show UnconnectedState");
    row("TlsOnlyReaching", "TlsRefused", "Idle do StopHandshakeTimers show UnconnectedState");

    row("TlsOnlySilent", "FirstTlsByte", "TlsOnlyAnswered");
    row("TlsOnlySilent", "Encrypted",
        "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState");
    row("TlsOnlySilent", "SilenceTimeout", "TlsOnlySilent");
    row("TlsOnlySilent", "HandshakeTimeout",
        "Idle do StopHandshakeTimers|StopReading|Abort for NoTlsAnswer");
    row("TlsOnlySilent", "TcpClosed",
        "Idle do StopHandshakeTimers for NoTls show UnconnectedState");
    row("TlsOnlySilent", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState");
    row("TlsOnlySilent", "TlsRefused",
        "Idle do StopHandshakeTimers for TlsRefused show UnconnectedState");

    row("TlsOnlyAnswered", "Encrypted",
        "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState");
    row("TlsOnlyAnswered", "SilenceTimeout", "TlsOnlyAnswered");
    row("TlsOnlyAnswered", "HandshakeTimeout",
        "Idle do StopHandshakeTimers|StopReading|Abort for HandshakeTimeout");
    row("TlsOnlyAnswered", "TcpClosed",
        "Idle do StopHandshakeTimers for NoTls show UnconnectedState");
    row("TlsOnlyAnswered", "CertificateFailed",
        "Idle do StopHandshakeTimers show UnconnectedState");
    row("TlsOnlyAnswered", "TlsRefused",
        "Idle do StopHandshakeTimers for TlsRefused show UnconnectedState");

    row("Switching", "Deferred", "Switching do Abort|ForgetAttempt|AnnounceFallBack then Redial");
    row("Switching", "Redial", "Redialling do DialPlain");
    row("Switching", "TcpClosing", "Switching");
    row("Switching", "TcpClosed", "Switching");
    row("Switching", "HandshakeTimeout", "Switching");

    row("Redialling", "TcpLookingUp", "Redialling");
    row("Redialling", "TcpConnecting", "Redialling");
    row("Redialling", "TcpUp", "PlainSession show ConnectedState");
    row("Redialling", "TcpClosing", "Redialling");
    row("Redialling", "TcpClosed", "Idle show UnconnectedState");
    row("Redialling", "TlsRefused", "Idle show UnconnectedState");

    row("PlainSession", "TcpClosing", "Closing do HandOnText show ClosingState");
    row("PlainSession", "TcpClosed", "Idle do HandOnText show UnconnectedState");
    row("PlainSession", "CertificateFailed", "Idle do HandOnText show UnconnectedState");
    row("PlainSession", "WriteBacklog", "Ending do Defer for WriteBacklog");
    row("PlainSession", "ServerClosed", "PlainSession");
    row("PlainSession", "TlsFailed", "PlainSession");
    row("PlainSession", "HandshakeTimeout", "PlainSession");
    row("PlainSession", "Deferred", "PlainSession");

    row("TlsSession", "TcpClosing", "TlsClosing do HandOnText show ClosingState");
    row("TlsSession", "TcpClosed", "Idle do HandOnText show UnconnectedState");
    row("TlsSession", "TlsRefused", "Idle do HandOnText show UnconnectedState");
    row("TlsSession", "WriteBacklog", "Ending do Defer for WriteBacklog");
    row("TlsSession", "ServerClosed", "PeerClosed do Defer");
    row("TlsSession", "TlsFailed", "Ending do Defer for TlsBroken");
    row("TlsSession", "Encrypted", "TlsSession");
    row("TlsSession", "FirstTlsByte", "TlsSession");
    row("TlsSession", "SilenceTimeout", "TlsSession");

    row("PeerClosed", "Deferred", "PeerClosed do HandOnText|Disconnect");
    row("PeerClosed", "TcpClosing", "Closing do HandOnText show ClosingState");
    row("PeerClosed", "TcpClosed", "Idle do HandOnText show UnconnectedState");
    row("PeerClosed", "TlsFailed", "PeerClosed");
    row("PeerClosed", "ServerClosed", "PeerClosed");
    row("PeerClosed", "WriteBacklog", "PeerClosed");

    row("Ending", "Deferred", "Idle do StopHandshakeTimers|StopReading|Abort");
    row("Ending", "TcpClosing", "Ending show ClosingState");
    row("Ending", "TcpClosed", "Idle show UnconnectedState");
    row("Ending", "TlsRefused", "Idle show UnconnectedState");
    row("Ending", "TlsFailed", "Ending");
    row("Ending", "ServerClosed", "Ending");
    row("Ending", "WriteBacklog", "Ending");

    row("TlsClosing", "TlsFailed", "Ending do Defer for TlsBroken");
    row("TlsClosing", "ServerClosed", "Closing");
    row("TlsClosing", "TcpClosed", "Idle show UnconnectedState");
    row("TlsClosing", "Deferred", "TlsClosing");

    row("Closing", "TcpClosed", "Idle show UnconnectedState");
    row("Closing", "Deferred", "Closing");
    row("Closing", "TlsFailed", "Closing");
    row("Closing", "ServerClosed", "Closing");
}

void ConnectionPhasesTest::eachPhaseAnswersEachEventAsListed()
{
    QFETCH(QString, phase);
    QFETCH(QString, event);
    QFETCH(QString, step);
    QCOMPARE(describe(ConnectionPhases::next(valueOf<Phase>(phase), valueOf<Event>(event))), step);
}

void ConnectionPhasesTest::aConnectStartsOverFromEveryPhase_data()
{
    QTest::addColumn<Phase>("phase");
    const QMetaEnum phases = QMetaEnum::fromType<Phase>();
    for (int i = 0; i < phases.keyCount(); ++i)
        QTest::newRow(phases.key(i)) << static_cast<Phase>(phases.value(i));
}

void ConnectionPhasesTest::aConnectStartsOverFromEveryPhase()
{
    QFETCH(Phase, phase);
    QCOMPARE(describe(ConnectionPhases::next(phase, Event::ConnectPlain)),
             QString(restart) + " then Dial");
    QCOMPARE(describe(ConnectionPhases::next(phase, Event::ConnectPreferringTls)),
             QString(restart) + " then DialTls");
    QCOMPARE(describe(ConnectionPhases::next(phase, Event::ConnectRequiringTls)),
             QString(restart) + " then DialTlsOnly");
}

void ConnectionPhasesTest::onlyASessionCarriesTextAndTakesInput_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("carriesText");
    QTest::addColumn<bool>("takesInput");
    QTest::addColumn<bool>("asksForKnownServer");
    const auto row = [](const char* phase, bool text, bool input, bool asks) {
        QTest::newRow(phase) << phase << text << input << asks;
    };
    row("Idle", false, false, false);
    row("Dialling", false, false, false);
    row("TlsReaching", false, false, true);
    row("TlsSilent", false, false, false);
    row("TlsAnswered", false, false, false);
    row("TlsOnlyReaching", false, false, false);
    row("TlsOnlySilent", false, false, false);
    row("TlsOnlyAnswered", false, false, false);
    row("Switching", false, false, false);
    row("Redialling", false, false, false);
    row("PlainSession", true, true, false);
    row("TlsSession", true, true, false);
    row("PeerClosed", true, false, false);
    row("Ending", false, false, false);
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
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("plain by choice, closed by the server")
        << "ConnectPlain TcpLookingUp TcpConnecting TcpUp TcpClosed"
        << "Idle shown HostLookupState ConnectingState ConnectedState UnconnectedState";
    QTest::newRow("TLS preferred, a plain server talks first")
        << "ConnectPreferringTls TcpLookingUp TcpConnecting TcpUp TcpClosed Deferred "
           "TcpLookingUp TcpConnecting TcpUp"
        << "PlainSession shown HostLookupState ConnectingState ConnectedState";
    QTest::newRow("TLS preferred, a plain server stays silent")
        << "ConnectPreferringTls TcpLookingUp TcpUp SilenceTimeout TcpLookingUp TcpUp"
        << "PlainSession shown HostLookupState ConnectedState";
    QTest::newRow("TLS preferred, a known server stays silent")
        << "ConnectPreferringTls TcpLookingUp TcpUpAtKnownTlsServer SilenceTimeout "
           "HandshakeTimeout TcpClosing TcpClosed"
        << "Idle shown HostLookupState ClosingState UnconnectedState for NoTlsAnswer";
    QTest::newRow("TLS required, a plain server talks first")
        << "ConnectRequiringTls TcpLookingUp TcpUp FirstTlsByte TcpClosed Deferred"
        << "Idle shown HostLookupState UnconnectedState for NoTls";
    QTest::newRow("TLS preferred, the certificate fails")
        << "ConnectPreferringTls TcpLookingUp TcpUp FirstTlsByte CertificateFailed Deferred"
        << "Idle shown HostLookupState UnconnectedState";
    QTest::newRow("TLS, the server's close_notify while TCP stays up")
        << "ConnectPreferringTls TcpLookingUp TcpUp FirstTlsByte Encrypted ServerClosed "
           "Deferred TcpClosing TcpClosed"
        << "Idle shown HostLookupState ConnectedState ClosingState UnconnectedState";
    QTest::newRow("TLS, a failure after the handshake")
        << "ConnectRequiringTls TcpUp Encrypted TlsFailed WriteBacklog Deferred TcpClosing "
           "TcpClosed"
        << "Idle shown ConnectedState ClosingState UnconnectedState for TlsBroken";
    QTest::newRow("plain, a server that never reads")
        << "ConnectPlain TcpUp WriteBacklog TlsFailed Deferred TcpClosing TcpClosed"
        << "Idle shown ConnectedState ClosingState UnconnectedState for WriteBacklog";
    QTest::newRow("a new connect forgets the reason of the last end")
        << "ConnectPlain TcpUp WriteBacklog Deferred TcpClosed ConnectPlain TcpLookingUp"
        << "Dialling shown ConnectedState UnconnectedState HostLookupState";
}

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
            if (step.reason != ConnectionPhases::EndReason::None)
                reason = step.reason;
            if (step.actions.testFlag(ConnectionPhases::ForgetAttempt))
                reason = ConnectionPhases::EndReason::None;
            if (step.report)
                shown << nameOf(*step.report);
            event = step.then;
        }
    }
    QString result = nameOf(phase) + " shown " + shown.join(' ');
    if (reason != ConnectionPhases::EndReason::None)
        result += " for " + nameOf(reason);
    QCOMPARE(result, outcome);
}

QTEST_APPLESS_MAIN(ConnectionPhasesTest)
#include "ConnectionPhasesTest.moc"
