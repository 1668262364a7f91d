#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

// A scriptable game server on 127.0.0.1 for tests. It lives in the test's thread and runs on
// the test's event loop: every wait below spins that loop, so the client under test works
// meanwhile. It serves one client at a time and accepts a new one after the last has gone.
//
//     FakeGameServer server;                          // listens on a free loopback port
//     telnet.connectToHost("127.0.0.1", server.port());
//     QVERIFY(server.waitForClient());
//     server.send(bytes("%FF%FD%18"));                // IAC DO TTYPE
//     QVERIFY(server.waitForReceived(bytes("%FF%FB%18")));
//     server.sendChunked("Name: ", 1, 10);            // one byte every 10 ms
//     server.closeClient();
//     QVERIFY(server.waitForDisconnect());
//
// For TLS, a subclass overrides createSocket() to return a QSslSocket that has started server
// encryption; everything else works on whatever socket it returns.
class FakeGameServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 5000;

    explicit FakeGameServer(QObject* parent = nullptr);
    ~FakeGameServer() override;

    quint16 port() const;

    // Sends to the current client at once (a warning and nothing else without one).
    void send(const QByteArray& data);
    // Sends data in pieces of chunkSize bytes with pauseMs of event loop between them, so the
    // client sees them in separate reads. Returns when the last piece is out.
    void sendChunked(const QByteArray& data, int chunkSize, int pauseMs);
    // Closes the connection to the current client from this side.
    void closeClient();
    // From now on reads nothing from the current client, so TCP flow control pushes back on it.
    void stopReading();

    // Everything received from all clients since the start or the last clearReceived().
    QByteArray received() const { return receivedBytes; }
    void clearReceived() { receivedBytes.clear(); }
    // Connections accepted so far.
    int connectionCount() const { return connections; }
    bool hasClient() const { return client != nullptr; }

    // The sentinel for "no further connection": connects a probe of the test's own and waits
    // until it is accepted, so a connection the client under test started before it has been
    // accepted too. Returns the connections accepted before the probe, -1 when it was not
    // accepted in time. The probe is neither counted nor taken as the client.
    int connectionsBeforeAProbe(int timeoutMs = defaultTimeoutMs);

    bool waitForClient(int timeoutMs = defaultTimeoutMs);
    bool waitForReceived(const QByteArray& contains, int timeoutMs = defaultTimeoutMs);
    bool waitForDisconnect(int timeoutMs = defaultTimeoutMs);

protected:
    // Makes the server's socket for an accepted connection.
    virtual QTcpSocket* createSocket(qintptr descriptor);

    void incomingConnection(qintptr descriptor) override;

private:
    void takeClient();
    void dropClient();

    QTcpSocket* client = nullptr;
    QByteArray receivedBytes;
    int connections = 0;
    // The local port of the probe under way, and whether it has been accepted.
    quint16 probePort = 0;
    bool probeAccepted = false;
};
