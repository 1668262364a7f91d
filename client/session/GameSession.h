#pragma once

#include "session/IncomingText.h"
#include "session/LoginPrompts.h"
#include "session/SessionLog.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>

#include <memory>

class PasswordStore;
class QTelnetSocket;
class QTimer;
class SettingsModel;

// One connection to the game and what goes with it: the socket with its telnet answers, the
// incoming text, the session log, the automatic login, and the texts the client says of the
// connection. Whoever shows it gets every text as a signal, logged already; it knows no window.
class GameSession : public QObject
{
    Q_OBJECT

public:
    GameSession(SettingsModel& settings, QObject* parent = nullptr);
    ~GameSession() override;

    QAbstractSocket::SocketState state() const;

    // Connects unless a session is up. tls: the player's choice; a host that has shown a
    // verified certificate once is never reached in plain text again.
    void connectTo(const QString& host, quint16 port, bool tls);
    // What the connect button does while not unconnected: ends the session, the attempt or
    // the closing.
    void end();

    // A piece of the server's text, as the socket hands it on.
    void take(const char* bytes, int count);
    // Answers the login prompt in a piece of the server's text, when there is one to answer.
    void runAutologin(const QString& text);
    // A line the player typed, or sent with a button or key: from then on a password prompt is
    // the player's, not the automatic login's.
    void sendPlayerCommand(const QString& cmd);

    void setLogging(bool on);
    void setScreenReader(bool on);
    void setWindowSize(int columns, int lines);

signals:
    // The server's text.
    void textArrived(const QString& text);
    // A text of the client's own, whole: status texts, failures, the automatic login's notes.
    void clientMessage(const QString& text);
    // Straight into the console, in no log: the log itself cannot be written.
    void logFailed(const QString& text);
    // After the texts that say so.
    void stateChanged(QAbstractSocket::SocketState state);
    // "verschlüsselt (TLS 1.3)" or "unverschlüsselt" while a session is up; empty otherwise.
    void securityChanged(const QString& security);
    // The server echoes what is typed (a password prompt), or no longer does.
    void serverEchoChanged(bool serverEchoes);
    // A command line went out.
    void commandSent();
    // The server marked the text before as a prompt.
    void promptMark();

private:
    // How a command goes into the session log while the server echoes (when what the player
    // types is a password).
    enum class WhileEchoing
    {
        KeepOutOfLog,
        Log,
    };
    void sendCommand(const QString& cmd, WhileEchoing echoing = WhileEchoing::KeepOutOfLog);
    void sendStoredPassword(const QString& storedValue);
    void showText(const QString& text);
    void say(const QString& text);
    void writeLog(const QString& text);
    void showHeldText();
    void onSocketState(QAbstractSocket::SocketState s);
    void setServerEcho(bool serverEchoes);
    void updateLoginWish();
    QString statusText(QAbstractSocket::SocketState s) const;
    QString connectionErrorText() const;
    QString security() const;
    QString peerDescription() const;

    SettingsModel& settings;
    std::unique_ptr<PasswordStore> passwordStore;
    QTelnetSocket* telnet;
    // Runs while incoming text waits for the end of its escape sequence.
    QTimer* heldTextTimer;
    IncomingText incomingText;
    LoginPrompts loginPrompts;
    SessionLog log;
    quint16 port = 0;
    // Cleared only when the player ends a session: after a login, the next connection that
    // the server or a failure ended is not logged in again.
    bool loginSent = false;
    bool passwordSent = false;
    // Autologin on with a name and a password stored; kept from the settings' announcements,
    // so that a piece of text costs no look into them.
    bool loginWanted = false;
    bool serverEcho = false;
    // The player ended the connection or the attempt.
    bool endedByPlayer = false;
};
