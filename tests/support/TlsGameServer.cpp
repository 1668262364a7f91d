/*
 * Swaps the plain socket of the fake server for one that encrypts, unless encryption is switched
 * off when the connection arrives.
 */
#include "TlsGameServer.h"

#include <QSslConfiguration>
#include <QSslSocket>

QTcpSocket* TlsGameServer::createSocket(qintptr descriptor)
{
    if (!encrypting) {
        return FakeGameServer::createSocket(descriptor);
    }
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    QSslConfiguration tls = socket->sslConfiguration();
    tls.setLocalCertificate(identity.certificate);
    tls.setPrivateKey(identity.key);
    tls.setProtocol(protocol);
    socket->setSslConfiguration(tls);
    // Certificate, key and protocol must be set by now, since the handshake starts with them.
    socket->startServerEncryption();
    return socket;
}
