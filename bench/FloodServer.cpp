#include "FloodServer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr int patienceMs = 10000;
constexpr int pieceBytes = 64 * 1024;
constexpr qint64 maxQueuedBytes = 1024 * 1024;

} // namespace

FloodServer::FloodServer(QByteArray text)
    : text(std::move(text)), portFuture(portPromise.get_future()), thread([this] { serve(); })
{
}

FloodServer::~FloodServer()
{
    thread.join();
}

quint16 FloodServer::port()
{
    return portFuture.get();
}

void FloodServer::serve()
{
    QTcpServer server;
    const bool listening = server.listen(QHostAddress::LocalHost, 0);
    portPromise.set_value(listening ? server.serverPort() : 0);
    if (!listening || !server.waitForNewConnection(patienceMs)) {
        return;
    }
    QTcpSocket* client = server.nextPendingConnection();
    for (qint64 sent = 0; sent < text.size(); sent += pieceBytes) {
        client->write(text.constData() + sent, qMin<qint64>(pieceBytes, text.size() - sent));
        while (client->bytesToWrite() > maxQueuedBytes) {
            if (!client->waitForBytesWritten(patienceMs)) {
                return;
            }
        }
    }
    while (client->bytesToWrite() > 0) {
        if (!client->waitForBytesWritten(patienceMs)) {
            return;
        }
    }
    client->disconnectFromHost();
    if (client->state() != QAbstractSocket::UnconnectedState) {
        client->waitForDisconnected(patienceMs);
    }
}
