#pragma once

#include "Adventure.h"
#include "TelnetInputFilter.h"

#include <QObject>
#include <QTimer>
#include <memory>

class QTcpSocket;

// One connected player: the telnet greeting (terminal type), the login with name and
// password, then the game. Deletes itself when the connection is gone.
class DemoSession : public QObject
{
    Q_OBJECT

public:
    // How long to wait for the terminal type before asking for the name anyway.
    static constexpr int terminalWaitMs = 2000;

    // Takes over the connected socket (it becomes a child of the session).
    explicit DemoSession(QTcpSocket* socket, QObject* parent = nullptr);
    ~DemoSession() override;

private:
    enum class Stage
    {
        AwaitingTerminal,
        AskingName,
        AskingPassword,
        Playing,
        Leaving
    };

    void onReadyRead();
    void handleLine(const QString& line);
    void askForName();
    void send(const QString& text);
    void sendPrompt();

    QTcpSocket* socket;
    TelnetInputFilter filter;
    QByteArray pendingText;
    QTimer terminalTimer;
    Stage stage = Stage::AwaitingTerminal;
    QString characterName;
    std::unique_ptr<Adventure> adventure;
};
