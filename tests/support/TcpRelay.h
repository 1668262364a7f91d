#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A TCP relay on 127.0.0.1 in front of a test server, for one connection at a time. Bytes and
// closes pass in either direction after a fixed delay, like a slow link. Held open, it keeps
// the client's side up after the server has closed, as servers do that end TLS with
// close_notify and leave TCP to the client.
//
//     TlsGameServer server(identity);
//     TcpRelay relay(server.port(), 1500);            // 1.5 s each way
//     telnet.connectToHost("127.0.0.1", relay.port());
class TcpRelay : public QTcpServer
{
    Q_OBJECT

public:
    explicit TcpRelay(quint16 targetPort, int delayMs = 0, QObject* parent = nullptr);
    ~TcpRelay() override;

    quint16 port() const { return serverPort(); }
    void setHoldOpen(bool on) { holdOpen = on; }
    // Sends bytes to the client as if they came from the server, past whatever the server
    // speaks.
    void injectToClient(const QByteArray& data);
    // Whether the client has closed its side of the current connection.
    bool clientClosed() const { return clientGone; }
    // Every byte the client has sent in the current connection, as the server gets it.
    QByteArray fromClient() const { return clientBytes; }

private:
    void takeClient();
    void later(const std::function<void()>& step);

    quint16 targetPort;
    int delayMs;
    bool holdOpen = false;
    bool clientGone = false;
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> target;
    // What the client sent before the connection to the server was up.
    QByteArray toTarget;
    QByteArray clientBytes;
};
