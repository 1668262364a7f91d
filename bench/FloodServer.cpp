/*
 * Sends the text from a thread started in the constructor, using Qt's blocking socket calls
 * because that thread runs no event loop. The port reaches the caller through a promise, the CPU
 * time through a member that is read only after the join.
 */
#include "FloodServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <ctime>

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
    finish();
}

double FloodServer::finish()
{
    if (thread.joinable()) {
        thread.join();
    }
    return cpuSeconds;
}

quint16 FloodServer::port()
{
    // Blocks until listening was tried; 0 means it failed. The future gives its value only once,
    // so call this once.
    return portFuture.get();
}

void FloodServer::serve()
{
    // The serving thread's CPU time, whichever way it ends.
    struct CpuClock
    {
        double& seconds;
        ~CpuClock()
        {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            seconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
        }
    } clock{cpuSeconds};
    // Declared after clock, so the sockets are destroyed before the CPU time is read, on early
    // returns too.
    QTcpServer server;
    const bool listening = server.listen(QHostAddress::LocalHost, 0);
    portPromise.set_value(listening ? server.serverPort() : 0);
    if (!listening || !server.waitForNewConnection(patienceMs)) {
        return;
    }
    QTcpSocket* client = server.nextPendingConnection();
    for (qint64 sent = 0; sent < text.size(); sent += pieceBytes) {
        client->write(text.constData() + sent, qMin<qint64>(pieceBytes, text.size() - sent));
        // Keeps Qt's write buffer to 1 MiB plus one 64 KiB piece.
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
