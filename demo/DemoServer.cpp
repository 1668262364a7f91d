/*
 * Accepts local TCP connections and wraps each in a session whose parent is the server, so
 * sessions still open end with it.
 */
#include "DemoServer.h"

#include "DemoSession.h"

#include <QHostAddress>
#include <QTcpSocket>

DemoServer::DemoServer(QObject* parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &DemoServer::acceptSessions);
}

bool DemoServer::start(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

void DemoServer::acceptSessions()
{
    // One signal may stand for several waiting connections, so the queue is drained until it
    // returns null.
    while (QTcpSocket* socket = nextPendingConnection()) {
        new DemoSession(socket, this);
    }
}
