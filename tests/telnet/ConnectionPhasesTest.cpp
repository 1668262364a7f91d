#include "telnet/ConnectionPhases.h"

#include <QMetaEnum>
#include <QSet>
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
    if (!ok) {
        qFatal("no such name: %s", qPrintable(name));
    }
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
    if (step.reason != ConnectionPhases::EndReason::None) {
        text += " for " + nameOf(step.reason);
    }
    if (step.report) {
        text += " show " + nameOf(*step.report);
    }
    if (step.then) {
        text += " then " + nameOf(*step.then);
    }
    return text;
}

// The steps of the table that do something, or that are worth showing to do nothing.
struct ListedStep
{
    const char* phase;
    const char* event;
    const char* step;
};
const ListedStep listedSteps[] = {
    {"Idle", "Dial", "Dialling do DialPlain"},
    {"Idle", "DialTls", "TlsReaching do DialEncrypted"},
    {"Idle", "DialTlsOnly", "TlsOnlyReaching do DialEncrypted"},
    {"Idle", "TcpClosing", "Idle show ClosingState"},
    {"Idle", "TcpClosed", "Idle show UnconnectedState"},
    {"Idle", "CertificateFailed", "Idle show UnconnectedState"},
    {"Idle", "TlsRefused", "Idle show UnconnectedState"},
    {"Idle", "Deferred", "Idle"},
    {"Idle", "HandshakeTimeout", "Idle"},
    {"Idle", "Redial", "Idle"},

    {"Dialling", "TcpLookingUp", "Dialling show HostLookupState"},
    {"Dialling", "TcpConnecting", "Dialling show ConnectingState"},
    {"Dialling", "TcpUp", "PlainSession show ConnectedState"},
    {"Dialling", "TcpClosing", "Dialling show ClosingState"},
    {"Dialling", "TcpClosed", "Idle show UnconnectedState"},
    {"Dialling", "CertificateFailed", "Idle show UnconnectedState"},
    {"Dialling", "TlsRefused", "Idle show UnconnectedState"},
    {"Dialling", "FirstTlsByte", "Dialling"},

    {"TlsReaching", "TcpLookingUp", "TlsReaching do WatchAnswer show HostLookupState"},
    {"TlsReaching", "TcpConnecting", "TlsReaching do WatchAnswer show ConnectingState"},
    {"TlsReaching", "TcpUp", "TlsSilent do WatchAnswer|StartHandshakeTimer|StartSilenceTimer"},
    {"TlsReaching", "TcpUpAtKnownTlsServer", "TlsOnlySilent do WatchAnswer|StartHandshakeTimer"},
    {"TlsReaching", "TcpClosing", "TlsReaching"},
    {"TlsReaching", "TcpClosed", "Idle do StopHandshakeTimers show UnconnectedState"},
    {"TlsReaching", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState"},
    {"TlsReaching", "TlsRefused", "Idle do StopHandshakeTimers show UnconnectedState"},

    {"TlsSilent", "FirstTlsByte", "TlsAnswered do StopSilenceTimer"},
    {"TlsSilent", "Encrypted", "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState"},
    {"TlsSilent", "SilenceTimeout",
     "Switching do StopHandshakeTimers|Abort|ForgetAttempt|AnnounceFallBack then Redial"},
    {"TlsSilent", "HandshakeTimeout",
     "Idle do StopHandshakeTimers|StopReading|Abort for NoTlsAnswer"},
    {"TlsSilent", "TcpClosing", "TlsSilent"},
    {"TlsSilent", "TcpClosed", "Switching do StopHandshakeTimers|Defer"},
    {"TlsSilent", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState"},
    {"TlsSilent", "TlsRefused", "Idle do StopHandshakeTimers for TlsRefused show UnconnectedState"},
    {"TlsSilent", "TlsFailed", "TlsSilent"},

    {"TlsAnswered", "FirstTlsByte", "TlsAnswered"},
    {"TlsAnswered", "Encrypted", "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState"},
    {"TlsAnswered", "SilenceTimeout", "TlsAnswered"},
    {"TlsAnswered", "HandshakeTimeout",
     "Idle do StopHandshakeTimers|StopReading|Abort for HandshakeTimeout"},
    {"TlsAnswered", "TcpClosed", "Switching do StopHandshakeTimers|Defer"},
    {"TlsAnswered", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState"},
    {"TlsAnswered", "TlsRefused",
     "Idle do StopHandshakeTimers for TlsRefused show UnconnectedState"},

    {"TlsOnlyReaching", "TcpLookingUp", "TlsOnlyReaching do WatchAnswer show HostLookupState"},
    {"TlsOnlyReaching", "TcpConnecting", "TlsOnlyReaching do WatchAnswer show ConnectingState"},
    {"TlsOnlyReaching", "TcpUp", "TlsOnlySilent do WatchAnswer|StartHandshakeTimer"},
    {"TlsOnlyReaching", "TcpClosed", "Idle do StopHandshakeTimers show UnconnectedState"},
    {"TlsOnlyReaching", "TlsRefused", "Idle do StopHandshakeTimers show UnconnectedState"},
    {"TlsOnlyReaching", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState"},

    {"TlsOnlySilent", "FirstTlsByte", "TlsOnlyAnswered"},
    {"TlsOnlySilent", "Encrypted",
     "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState"},
    {"TlsOnlySilent", "SilenceTimeout", "TlsOnlySilent"},
    {"TlsOnlySilent", "HandshakeTimeout",
     "Idle do StopHandshakeTimers|StopReading|Abort for NoTlsAnswer"},
    {"TlsOnlySilent", "TcpClosed", "Idle do StopHandshakeTimers for NoTls show UnconnectedState"},
    {"TlsOnlySilent", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState"},
    {"TlsOnlySilent", "TlsRefused",
     "Idle do StopHandshakeTimers for TlsRefused show UnconnectedState"},

    {"TlsOnlyAnswered", "Encrypted",
     "TlsSession do StopHandshakeTimers|ReadSoon show ConnectedState"},
    {"TlsOnlyAnswered", "SilenceTimeout", "TlsOnlyAnswered"},
    {"TlsOnlyAnswered", "HandshakeTimeout",
     "Idle do StopHandshakeTimers|StopReading|Abort for HandshakeTimeout"},
    {"TlsOnlyAnswered", "TcpClosed", "Idle do StopHandshakeTimers for NoTls show UnconnectedState"},
    {"TlsOnlyAnswered", "CertificateFailed", "Idle do StopHandshakeTimers show UnconnectedState"},
    {"TlsOnlyAnswered", "TlsRefused",
     "Idle do StopHandshakeTimers for TlsRefused show UnconnectedState"},

    {"Switching", "Deferred", "Switching do Abort|ForgetAttempt|AnnounceFallBack then Redial"},
    {"Switching", "Redial", "Redialling do DialPlain"},
    {"Switching", "TcpClosing", "Switching"},
    {"Switching", "TcpClosed", "Switching"},
    {"Switching", "HandshakeTimeout", "Switching"},

    {"Redialling", "TcpLookingUp", "Redialling"},
    {"Redialling", "TcpConnecting", "Redialling"},
    {"Redialling", "TcpUp", "PlainSession show ConnectedState"},
    {"Redialling", "TcpClosing", "Redialling"},
    {"Redialling", "TcpClosed", "Idle show UnconnectedState"},
    {"Redialling", "TlsRefused", "Idle show UnconnectedState"},
    {"Redialling", "CertificateFailed", "Idle show UnconnectedState"},

    {"PlainSession", "TcpClosing", "Closing do HandOnText show ClosingState"},
    {"PlainSession", "TcpClosed", "Idle do HandOnText show UnconnectedState"},
    {"PlainSession", "CertificateFailed", "Idle do HandOnText show UnconnectedState"},
    {"PlainSession", "TlsRefused", "Idle do HandOnText show UnconnectedState"},
    {"PlainSession", "WriteBacklog", "Ending do Defer for WriteBacklog"},
    {"PlainSession", "ServerClosed", "PlainSession"},
    {"PlainSession", "TlsFailed", "PlainSession"},
    {"PlainSession", "HandshakeTimeout", "PlainSession"},
    {"PlainSession", "Deferred", "PlainSession"},

    {"TlsSession", "TcpClosing", "TlsClosing do HandOnText show ClosingState"},
    {"TlsSession", "TcpClosed", "Idle do HandOnText show UnconnectedState"},
    {"TlsSession", "TlsRefused", "Idle do HandOnText show UnconnectedState"},
    {"TlsSession", "CertificateFailed", "Idle do HandOnText show UnconnectedState"},
    {"TlsSession", "WriteBacklog", "Ending do Defer for WriteBacklog"},
    {"TlsSession", "ServerClosed", "PeerClosed do Defer"},
    {"TlsSession", "TlsFailed", "Ending do Defer for TlsBroken"},
    {"TlsSession", "Encrypted", "TlsSession"},
    {"TlsSession", "FirstTlsByte", "TlsSession"},
    {"TlsSession", "SilenceTimeout", "TlsSession"},

    {"PeerClosed", "Deferred", "PeerClosed do HandOnText|Disconnect"},
    {"PeerClosed", "TcpClosing", "Closing do HandOnText show ClosingState"},
    {"PeerClosed", "TcpClosed", "Idle do HandOnText show UnconnectedState"},
    {"PeerClosed", "CertificateFailed", "Idle do HandOnText show UnconnectedState"},
    {"PeerClosed", "TlsRefused", "Idle do HandOnText show UnconnectedState"},
    {"PeerClosed", "TlsFailed", "PeerClosed"},
    {"PeerClosed", "ServerClosed", "PeerClosed"},
    {"PeerClosed", "WriteBacklog", "PeerClosed"},

    {"Ending", "Deferred", "Idle do StopHandshakeTimers|StopReading|Abort"},
    {"Ending", "TcpClosing", "Ending show ClosingState"},
    {"Ending", "TcpClosed", "Idle show UnconnectedState"},
    {"Ending", "TlsRefused", "Idle show UnconnectedState"},
    {"Ending", "CertificateFailed", "Idle show UnconnectedState"},
    {"Ending", "TlsFailed", "Ending"},
    {"Ending", "ServerClosed", "Ending"},
    {"Ending", "WriteBacklog", "Ending"},

    {"TlsClosing", "TlsFailed", "Ending do Defer for TlsBroken"},
    {"TlsClosing", "ServerClosed", "Closing"},
    {"TlsClosing", "TcpClosed", "Idle show UnconnectedState"},
    {"TlsClosing", "CertificateFailed", "Idle show UnconnectedState"},
    {"TlsClosing", "TlsRefused", "Idle show UnconnectedState"},
    {"TlsClosing", "Deferred", "TlsClosing"},

    {"Closing", "TcpClosed", "Idle show UnconnectedState"},
    {"Closing", "CertificateFailed", "Idle show UnconnectedState"},
    {"Closing", "TlsRefused", "Idle show UnconnectedState"},
    {"Closing", "Deferred", "Closing"},
    {"Closing", "TlsFailed", "Closing"},
    {"Closing", "ServerClosed", "Closing"},
};

const char* const restart =
    "Idle do StopHandshakeTimers|StopReading|CancelDeferred|Abort|ForgetAttempt";
} // namespace

class ConnectionPhasesTest : public QObject
{
    Q_OBJECT

private slots:
    void eachPhaseAnswersEachEventAsListed_data();
    void eachPhaseAnswersEachEventAsListed();
    void everyPairNotListedChangesNothing();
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
    for (const ListedStep& listed : listedSteps) {
        QTest::addRow("%s, %s", listed.phase, listed.event)
            << listed.phase << listed.event << listed.step;
    }
}

void ConnectionPhasesTest::eachPhaseAnswersEachEventAsListed()
{
    QFETCH(QString, phase);
    QFETCH(QString, event);
    QFETCH(QString, step);
    QCOMPARE(describe(ConnectionPhases::next(valueOf<Phase>(phase), valueOf<Event>(event))), step);
}

// So a row that is added to the table, or changed from doing nothing, shows here until it is
// listed above. The connects and the cancel are the next test's.
void ConnectionPhasesTest::everyPairNotListedChangesNothing()
{
    const QMetaEnum phases = QMetaEnum::fromType<Phase>();
    const QMetaEnum events = QMetaEnum::fromType<Event>();
    const QStringList connects{"ConnectPlain", "ConnectPreferringTls", "ConnectRequiringTls",
                               "Cancel"};
    QSet<QString> listed;
    QStringList unlisted;
    for (const ListedStep& step : listedSteps) {
        listed << QString("%1, %2").arg(step.phase, step.event);
    }
    for (int p = 0; p < phases.keyCount(); ++p) {
        for (int e = 0; e < events.keyCount(); ++e) {
            const QString pair = QString("%1, %2").arg(phases.key(p), events.key(e));
            if (listed.contains(pair) || connects.contains(events.key(e))) {
                continue;
            }
            const Step step = ConnectionPhases::next(static_cast<Phase>(phases.value(p)),
                                                     static_cast<Event>(events.value(e)));
            if (describe(step) != phases.key(p)) {
                unlisted << pair + ": " + describe(step);
            }
        }
    }
    QCOMPARE(unlisted.join("; "), QString());
}

void ConnectionPhasesTest::aConnectStartsOverFromEveryPhase_data()
{
    QTest::addColumn<Phase>("phase");
    const QMetaEnum phases = QMetaEnum::fromType<Phase>();
    for (int i = 0; i < phases.keyCount(); ++i) {
        QTest::newRow(phases.key(i)) << static_cast<Phase>(phases.value(i));
    }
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
    QCOMPARE(describe(ConnectionPhases::next(phase, Event::Cancel)),
             QString(restart) + " show UnconnectedState");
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
            if (step.reason != ConnectionPhases::EndReason::None) {
                reason = step.reason;
            }
            if (step.actions.testFlag(ConnectionPhases::ForgetAttempt)) {
                reason = ConnectionPhases::EndReason::None;
            }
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

QTEST_APPLESS_MAIN(ConnectionPhasesTest)
#include "ConnectionPhasesTest.moc"
