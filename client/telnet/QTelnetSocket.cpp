#include "telnet/QTelnetSocket.h"

QTelnetSocket::QTelnetSocket(QObject* parent)
    : QSslSocket(parent), protocol({
                              [this](const char* data, int len) { write(data, len); },
                              [this] { return state() == ConnectedState; },
                              [this] { emit endOfRecord(); },
                              [this](bool echo) { emit echoLocal(echo); },
                          })
{
    connect(this, &QTelnetSocket::readyRead, this, &QTelnetSocket::onReadyRead);
}

void QTelnetSocket::connectToHost(const QString& host, quint16 port)
{
    if (state() == ConnectedState)
        return;
    protocol.reset();
    abort();
    // Each attempt reports only its own error.
    setSocketError(UnknownSocketError);
    if (tlsEnabled) {
        setProtocol(QSsl::TlsV1_2OrLater);
        setPeerVerifyMode(VerifyPeer);
        connectToHostEncrypted(host, port, ReadWrite, AnyIPProtocol);
    } else {
        QSslSocket::connectToHost(host, port, ReadWrite, AnyIPProtocol);
    }
}

const QTcpSocket* QTelnetSocket::transport() const
{
    const QList<QTcpSocket*> sockets =
        findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly);
    return sockets.isEmpty() ? nullptr : sockets.last();
}

QString QTelnetSocket::peerName() const
{
    const QTcpSocket* tcp = transport();
    return tcp ? tcp->peerName() : QSslSocket::peerName();
}

QHostAddress QTelnetSocket::peerAddress() const
{
    const QTcpSocket* tcp = transport();
    return tcp ? tcp->peerAddress() : QSslSocket::peerAddress();
}

quint16 QTelnetSocket::peerPort() const
{
    const QTcpSocket* tcp = transport();
    return tcp ? tcp->peerPort() : QSslSocket::peerPort();
}

QAbstractSocket::SocketError QTelnetSocket::connectionError() const
{
    // TLS errors arise in this socket itself, errors of the connection in its transport.
    const QTcpSocket* tcp = transport();
    return error() == UnknownSocketError && tcp ? tcp->error() : error();
}

void QTelnetSocket::sendData(const QByteArray& data)
{
    if (state() == ConnectedState)
        protocol.writeEscaped(data);
}

void QTelnetSocket::socketError(QAbstractSocket::SocketError err)
{
    qCDebug(lcTelnet) << "socket error" << err;
    disconnectFromHost();
}

void QTelnetSocket::onReadyRead()
{
    for (;;) {
        const qint64 got = read(readBuffer, bufferSize);
        if (got == 0)
            return;
        if (got < 0) {
            qCDebug(lcTelnet) << "read failed:" << errorString();
            disconnectFromHost();
            return;
        }
        const int count = protocol.parseInput(readBuffer, static_cast<int>(got), textBuffer);
        if (count > 0)
            emit newData(textBuffer, count);
    }
}
