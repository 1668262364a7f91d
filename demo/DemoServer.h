#pragma once

#include <QTcpServer>

// Listens on the loopback interface only and gives every connection its own DemoSession.
class DemoServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit DemoServer(QObject* parent = nullptr);

    // Port 0 picks a free port; serverPort() then tells which.
    bool start(quint16 port);

private:
    void acceptSessions();
};
