/*
 * Plays the server side of a connection on a free loopback port, inside the test's own event loop.
 * A new connection passes through incomingConnection() and createSocket() into the pending queue,
 * from which takeClient() makes it the current client or recognises it as the probe. Received
 * bytes gather in one buffer that outlives the single client, and dropClient() retires a client
 * that has closed or been replaced.
 */
#include "FakeGameServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

FakeGameServer::FakeGameServer(QObject* parent) : QTcpServer(parent)
{
    if (!listen(QHostAddress::LocalHost, 0)) {
        qFatal("FakeGameServer: cannot listen on 127.0.0.1: %s", qPrintable(errorString()));
    }
    connect(this, &QTcpServer::newConnection, this, &FakeGameServer::takeClient);
}

FakeGameServer::~FakeGameServer()
{
    close();
    if (client) {
        client->abort();
    }
}

quint16 FakeGameServer::port() const
{
    return serverPort();
}

void FakeGameServer::send(const QByteArray& data)
{
    if (!client) {
        qWarning("FakeGameServer: no client to send %d bytes to", data.size());
        return;
    }
    client->write(data);
    // Hands the bytes to the system now, so they leave even if the test does not spin the event
    // loop next.
    client->flush();
}

void FakeGameServer::sendChunked(const QByteArray& data, int chunkSize, int pauseMs)
{
    for (int pos = 0; pos < data.size(); pos += chunkSize) {
        if (pos > 0) {
            QTest::qWait(pauseMs);
        }
        send(data.mid(pos, chunkSize));
    }
}

void FakeGameServer::closeClient()
{
    if (client) {
        // Bytes still waiting to be written go out before the close. The client pointer stays set
        // until the disconnected signal arrives, which is what waitForDisconnect() waits for.
        client->disconnectFromHost();
    }
}

void FakeGameServer::stopReading()
{
    if (!client) {
        return;
    }
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    // Qt reads no further than its buffer holds; the rest stays in the kernel.
    client->setReadBufferSize(1);
}

int FakeGameServer::connectionsBeforeAProbe(int timeoutMs)
{
    QTcpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost))) {
        qWarning("FakeGameServer: the probe cannot bind: %s", qPrintable(probe.errorString()));
        return -1;
    }
    // Binding first makes the local port known before the connection starts, so takeClient() can
    // tell the probe by its peer port.
    probePort = probe.localPort();
    probeAccepted = false;
    probe.connectToHost(QHostAddress::LocalHost, port());
    const bool accepted = QTest::qWaitFor([this] { return probeAccepted; }, timeoutMs);
    // Zero turns the probe check off again, so a later client that happens to get the same port
    // counts as a normal one.
    probePort = 0;
    probe.abort();
    return accepted ? connections : -1;
}

bool FakeGameServer::waitForClient(int timeoutMs)
{
    return QTest::qWaitFor([this] { return client != nullptr; }, timeoutMs);
}

bool FakeGameServer::waitForReceived(const QByteArray& contains, int timeoutMs)
{
    return QTest::qWaitFor([&] { return receivedBytes.contains(contains); }, timeoutMs);
}

bool FakeGameServer::waitForDisconnect(int timeoutMs)
{
    return QTest::qWaitFor([this] { return client == nullptr; }, timeoutMs);
}

QTcpSocket* FakeGameServer::createSocket(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    return socket;
}

void FakeGameServer::incomingConnection(qintptr descriptor)
{
    addPendingConnection(createSocket(descriptor));
}

void FakeGameServer::takeClient()
{
    while (QTcpSocket* next = nextPendingConnection()) {
        if (probePort != 0 && next->peerPort() == probePort) {
            probeAccepted = true;
            next->abort();
            next->deleteLater();
            continue;
        }
        ++connections;
        // The newest connection is the one the test talks to.
        if (client) {
            dropClient();
        }
        client = next;
        connect(next, &QTcpSocket::readyRead, this,
                [this, next] { receivedBytes.append(next->readAll()); });
        connect(next, &QTcpSocket::disconnected, this, [this, next] {
            if (client == next) {
                dropClient();
            }
        });
    }
}

void FakeGameServer::dropClient()
{
    QTcpSocket* old = client;
    // The pointer is cleared and the signals are cut first, so the disconnected signal that
    // abort() raises cannot lead back here. Buffered bytes are read before abort(), which would
    // discard them.
    client = nullptr;
    old->disconnect(this);
    if (old->isOpen()) {
        receivedBytes.append(old->readAll());
    }
    old->abort();
    old->deleteLater();
}
