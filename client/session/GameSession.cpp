#include "session/GameSession.h"

#include "session/ConnectionErrors.h"
#include "session/ReadablePassword.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsModel.h"
#include "telnet/QTelnetSocket.h"

#include <QDir>
#include <QTimer>

namespace {

// Quiet after which an escape sequence the server began is taken as never to be ended; a read
// cut in the middle of one goes on within milliseconds.
constexpr int heldTextQuietMs = 2000;

} // namespace

GameSession::GameSession(SettingsModel& settings, QObject* parent)
    : QObject(parent), settings(settings), passwordStore(std::make_unique<PasswordStore>(settings)),
      telnet(new QTelnetSocket(this)), heldTextTimer(new QTimer(this))
{
    heldTextTimer->setSingleShot(true);
    heldTextTimer->setInterval(heldTextQuietMs);
    connect(heldTextTimer, &QTimer::timeout, this, &GameSession::showHeldText);
    connect(telnet, &QTelnetSocket::newData, this, &GameSession::take);
    connect(telnet, &QTelnetSocket::sessionStateChanged, this, &GameSession::onSocketState);
    connect(telnet, &QTelnetSocket::fellBackToPlain, this, [this] {
        say(tr("\n<Vexto> Der Server bietet kein TLS an, die Verbindung ist unverschlüsselt."));
    });
    connect(telnet, &QSslSocket::encrypted, this, [this] {
        this->settings.rememberTlsHost(telnet->peerName(), telnet->peerAddress(),
                                       telnet->peerPort());
    });
    telnet->setKnownTlsServer([this](const QHostAddress& address, quint16 port) {
        return this->settings.isKnownTlsHost(address, port);
    });
    connect(telnet, &QTelnetSocket::echoLocal, this, [this](bool echo) { setServerEcho(!echo); });
    connect(telnet, &QTelnetSocket::promptMark, this, &GameSession::promptMark);
    connect(&settings, &SettingsModel::changed, this, [this](SettingsModel::Setting setting) {
        if (setting == SettingsModel::Setting::Autologin ||
            setting == SettingsModel::Setting::Login ||
            setting == SettingsModel::Setting::StoredPassword) {
            updateLoginWish();
        }
    });
    updateLoginWish();
}

// Deleting the socket aborts what is left of the connection; its state reports must not reach
// this half-destroyed session.
GameSession::~GameSession()
{
    telnet->disconnectFromHost();
    telnet->disconnect(this);
    delete telnet;
}

QAbstractSocket::SocketState GameSession::state() const
{
    return telnet->sessionState();
}

// A host that has shown a verified certificate once never gets plain text again: a plain
// answer from it now is an attacker in the path, after the password.
void GameSession::connectTo(const QString& host, quint16 port, bool tls)
{
    if (!tls) {
        telnet->setTls(QTelnetSocket::Tls::Off);
    } else if (settings.isKnownTlsHost(host, port)) {
        telnet->setTls(QTelnetSocket::Tls::Required);
    } else {
        telnet->setTls(QTelnetSocket::Tls::Preferred);
    }
    if (state() != QAbstractSocket::ConnectedState) {
        loginPrompts.reset();
        endedByPlayer = false;
        this->port = port;
    }
    updateLoginWish();
    telnet->connectToHost(host, port);
}

void GameSession::end()
{
    switch (state()) {
    case QAbstractSocket::ConnectedState:
        loginSent = false;
        passwordSent = false;
        endedByPlayer = true;
        telnet->disconnectFromHost();
        break;
    case QAbstractSocket::UnconnectedState:
        break;
    case QAbstractSocket::ClosingState:
        // "Schließen erzwingen"
        endedByPlayer = true;
        telnet->cancel();
        break;
    default:
        // "Abbrechen": the attempt ends, and nothing is tried again until the player asks.
        say(tr("\n<Vexto> Verbindungsaufbau abgebrochen"));
        endedByPlayer = true;
        telnet->cancel();
        break;
    }
}

void GameSession::setLogging(bool on)
{
    if (on) {
        log.start(QDir::currentPath() + QStringLiteral("/logs"));
    } else {
        log.stop();
    }
}

void GameSession::setScreenReader(bool on)
{
    telnet->setScreenReader(on);
}

void GameSession::setWindowSize(int columns, int lines)
{
    telnet->setWindowSize(columns, lines);
}

// Incoming text and the session log

// Only the server's text can hold its prompts; the client's own texts are only shown.
void GameSession::take(const char* bytes, int count)
{
    const QString text = incomingText.take(bytes, count);
    showText(text);
    runAutologin(text);
    if (incomingText.holdsText()) {
        heldTextTimer->start();
    } else {
        heldTextTimer->stop();
    }
}

// A server that starts a window title or a device string and never ends it would otherwise
// hide the game's text behind it, a prompt too, until it sends over a thousand characters more.
void GameSession::showHeldText()
{
    const QString rest = incomingText.flush();
    if (!rest.isEmpty()) {
        showText(rest);
        runAutologin(rest);
    }
}

void GameSession::showText(const QString& text)
{
    writeLog(text);
    emit textArrived(text);
}

// The client's own texts are whole: they pass the log, not the server's carry.
void GameSession::say(const QString& text)
{
    writeLog(text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'));
    emit clientMessage(text);
}

void GameSession::writeLog(const QString& text)
{
    if (!log.isOn()) {
        return;
    }
    const QString failure = log.write(text);
    if (!failure.isEmpty()) {
        emit logFailed(failure);
    }
}

// Connection state

void GameSession::onSocketState(QAbstractSocket::SocketState s)
{
    // What the server left unfinished is shown as it is before the end is.
    if (s == QAbstractSocket::ClosingState || s == QAbstractSocket::UnconnectedState) {
        heldTextTimer->stop();
        const QString rest = incomingText.flush();
        if (!rest.isEmpty()) {
            showText(rest);
        }
    }
    if (s == QAbstractSocket::UnconnectedState) {
        setServerEcho(false);
        emit securityChanged(QString());
        // What the player ended needs no reason: any error left from before is stale.
        const QString reason = endedByPlayer ? QString() : connectionErrorText();
        if (!reason.isEmpty()) {
            say(reason);
        }
        endedByPlayer = false;
    } else if (s == QAbstractSocket::ConnectedState) {
        emit securityChanged(security());
    }
    const QString text = statusText(s);
    if (!text.isEmpty()) {
        say(text);
        emit stateChanged(s);
    }
}

QString GameSession::statusText(QAbstractSocket::SocketState s) const
{
    switch (s) {
    case QAbstractSocket::UnconnectedState:
        return tr("\n<Vexto> Getrennt");
    case QAbstractSocket::HostLookupState:
        return tr("\n<Vexto> DNS Auflösung %1").arg(telnet->peerName());
    case QAbstractSocket::ConnectedState:
        return tr("\n<Vexto> Verbunden zu %1, %2").arg(peerDescription(), security());
    case QAbstractSocket::BoundState:
        return tr("\n<Vexto> Verlinkt");
    case QAbstractSocket::ListeningState:
        return tr("\n<Vexto> Lausche");
    case QAbstractSocket::ClosingState:
        return tr("\n<Vexto> Trenne Verbindung");
    default:
        return QString();
    }
}

QString GameSession::peerDescription() const
{
    return QStringLiteral("%1 %2:%3")
        .arg(telnet->peerName(), telnet->peerAddress().toString())
        .arg(telnet->peerPort());
}

QString GameSession::security() const
{
    if (!telnet->isEncrypted()) {
        return tr("unverschlüsselt");
    }
    switch (telnet->sessionProtocol()) {
    case QSsl::TlsV1_3:
        return tr("verschlüsselt (TLS 1.3)");
    case QSsl::TlsV1_2:
        return tr("verschlüsselt (TLS 1.2)");
    default:
        return tr("verschlüsselt (TLS)");
    }
}

QString GameSession::connectionErrorText() const
{
    return ::connectionErrorText({telnet->connectionError(), telnet->sslHandshakeErrors(),
                                  telnet->errorString(), telnet->peerName(), port,
                                  telnet->endReason(), telnet->tlsFailure(),
                                  telnet->handshakeGotPastHello()});
}

void GameSession::setServerEcho(bool serverEchoes)
{
    serverEcho = serverEchoes;
    emit serverEchoChanged(serverEchoes);
}

// Automatic login

void GameSession::updateLoginWish()
{
    loginWanted =
        settings.autologin() && !settings.login().isEmpty() && !settings.storedPassword().isEmpty();
}

void GameSession::runAutologin(const QString& text)
{
    if (!loginWanted) {
        return;
    }
    switch (loginPrompts.take(text)) {
    case LoginPrompts::Prompt::Name:
        if (!loginSent) {
            loginSent = true;
            loginPrompts.nameSent();
            // The name is no secret, even when the server echoes at its prompt.
            sendCommand(settings.login(), WhileEchoing::Log);
        }
        break;
    case LoginPrompts::Prompt::Password:
        if (!passwordSent) {
            passwordSent = true;
            if (state() == QAbstractSocket::ConnectedState) {
                sendStoredPassword(settings.storedPassword());
            }
        }
        break;
    case LoginPrompts::Prompt::None:
        break;
    }
}

// A value made with another installation key, or damaged, decrypts to garbage whose control
// bytes would become extra command lines; such a password is not sent at all. Nor is any
// password sent in the clear unless the player chose a plain connection: a plain answer to
// the TLS handshake may be someone in the path.
void GameSession::sendStoredPassword(const QString& storedValue)
{
    if (!telnet->isEncrypted() && !telnet->isPlainByChoice()) {
        say(tr("\n<Vexto> Automatischer Login angehalten: die Verbindung ist "
               "unverschlüsselt, das Passwort wird nicht gesendet. Bitte selbst "
               "eingeben."));
        return;
    }
    const QString password = passwordStore->decrypt(storedValue);
    if (!isReadablePassword(password)) {
        say(tr("\n<Vexto> Das gespeicherte Passwort lässt sich nicht lesen; bitte in den "
               "Einstellungen (Strg+S) neu eingeben."));
        return;
    }
    telnet->sendData(password.toUtf8());
    telnet->sendData(QByteArray("\n"));
}

// Commands

// Once the player answers the server after the name, the login is theirs: a later line that
// says "Password", a page of another player among them, gets nothing.
void GameSession::sendPlayerCommand(const QString& cmd)
{
    loginPrompts.playerSent();
    sendCommand(cmd);
}

void GameSession::sendCommand(const QString& cmd, WhileEchoing echoing)
{
    if (state() != QAbstractSocket::ConnectedState) {
        return;
    }
    // What the player types while the server echoes is a password: never logged.
    if (!serverEcho || echoing == WhileEchoing::Log) {
        writeLog(cmd + QLatin1Char('\n'));
    }
    telnet->sendData(cmd.toUtf8());
    telnet->sendData(QByteArray("\n"));
    emit commandSent();
}
