/*
 * Pairs each accepted client with a new socket to the target port and carries bytes and closes
 * between the two. Whatever one side does is noted at once but passed on through later(), after
 * delayMs. Bytes due before the target is connected wait in toTarget and are written when it is. A
 * new client ends the previous pair.
 */
#include "TcpRelay.h"

#include <QHostAddress>
#include <QTimer>

TcpRelay::TcpRelay(quint16 targetPort, int delayMs, QObject* parent)
    : QTcpServer(parent), targetPort(targetPort), delayMs(delayMs)
{
    if (!listen(QHostAddress::LocalHost, 0)) {
        qFatal("TcpRelay: cannot listen on 127.0.0.1: %s", qPrintable(errorString()));
    }
    connect(this, &QTcpServer::newConnection, this, &TcpRelay::takeClient);
}

TcpRelay::~TcpRelay()
{
    close();
    if (client) {
        client->abort();
    }
    if (target) {
        target->abort();
    }
}

void TcpRelay::injectToClient(const QByteArray& data)
{
    if (client) {
        client->write(data);
    }
}

// Steps run in the order they were asked for, since every one waits the same time.
void TcpRelay::later(const std::function<void()>& step)
{
    // With this as the context, steps still waiting are dropped when the relay is destroyed.
    QTimer::singleShot(delayMs, this, step);
}

void TcpRelay::takeClient()
{
    while (QTcpSocket* next = nextPendingConnection()) {
        if (client) {
            client->abort();
        }
        if (target) {
            target->abort();
        }
        client = next;
        // Must come after the abort() above: that emits disconnected while client still names the
        // old connection, and the handler sets clientGone.
        clientGone = false;
        toTarget.clear();
        clientBytes.clear();
        target = new QTcpSocket(this);
        QPointer<QTcpSocket> from = next;
        QPointer<QTcpSocket> to = target;
        connect(to, &QTcpSocket::connected, this, [this, to] {
            if (to == target && !toTarget.isEmpty()) {
                to->write(toTarget);
            }
            toTarget.clear();
        });
        connect(from, &QTcpSocket::readyRead, this, [this, from, to] {
            const QByteArray data = from->readAll();
            if (from == client) {
                clientBytes += data;
            }
            later([this, data, to] {
                if (!to) {
                    return;
                }
                // The state is looked at when the step runs, not when the bytes were read. With a
                // delay of 1500 ms, a target that connects within 100 ms gets the data directly
                // and toTarget stays empty.
                if (to->state() == QAbstractSocket::ConnectedState) {
                    to->write(data);
                } else if (to == target) {
                    toTarget += data;
                }
            });
        });
        connect(to, &QTcpSocket::readyRead, this, [this, from, to] {
            const QByteArray data = to->readAll();
            later([data, from] {
                if (from) {
                    from->write(data);
                }
            });
        });
        connect(from, &QTcpSocket::disconnected, this, [this, from, to] {
            if (from == client) {
                clientGone = true;
            }
            // The close waits as long as the data does, so bytes read before it are written to the
            // target first.
            later([to] {
                if (to) {
                    to->disconnectFromHost();
                }
            });
        });
        connect(to, &QTcpSocket::disconnected, this, [this, from] {
            later([this, from] {
                // holdOpen is read when the step runs, so a change made during the delay still
                // counts.
                if (from && !holdOpen) {
                    from->disconnectFromHost();
                }
            });
        });
        target->connectToHost(QHostAddress::LocalHost, targetPort);
    }
}
