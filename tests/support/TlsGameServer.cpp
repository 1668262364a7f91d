#include "TlsGameServer.h"

#include <QSslSocket>

QTcpSocket* TlsGameServer::createSocket(qintptr descriptor)
{
    if (!encrypting)
        return FakeGameServer::createSocket(descriptor);
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(identity.certificate);
    socket->setPrivateKey(identity.key);
    socket->startServerEncryption();
    return socket;
}
