#pragma once

#include "telnet/TelnetProtocol.h"

#include <QHostAddress>
#include <QSslSocket>

// The one connection to the game server: telnet over a plain TCP connection. Incoming text
// arrives through newData with all telnet commands removed; option requests are answered here.
class QTelnetSocket : public QSslSocket
{
    Q_OBJECT

public:
    explicit QTelnetSocket(QObject* parent = nullptr);

    // Ignored while connected; otherwise forgets the previous connection and connects. It hides
    // the base overloads on purpose: every connect from the client has to reset the telnet state.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_CLANG("-Woverloaded-virtual")
    virtual void connectToHost(const QString& host, quint16 port);
    QT_WARNING_POP

    // Sends data escaped for telnet; dropped unless connected.
    void sendData(const QByteArray& data);

    // With TLS on, the next connections are TLS 1.2 or later with the server's certificate and
    // host name verified; telnet runs unchanged inside. Off: plain TCP.
    void setTlsEnabled(bool enabled) { tlsEnabled = enabled; }

    // QSslSocket takes the peer over from its TCP connection only after it has reported
    // ConnectedState; these read it from that connection, so every state report can name it.
    QString peerName() const;
    QHostAddress peerAddress() const;
    quint16 peerPort() const;
    // Likewise the error: QSslSocket copies it only after reporting UnconnectedState.
    SocketError connectionError() const;

signals:
    // buff is valid only during the emission.
    void newData(const char* buff, int len);
    void endOfRecord();
    void echoLocal(bool echo);

private slots:
    void socketError(QAbstractSocket::SocketError err);
    void onReadyRead();

private:
    static constexpr int bufferSize = 1500;

    const QTcpSocket* transport() const;

    TelnetProtocol protocol;
    bool tlsEnabled = false;
    char readBuffer[bufferSize];
    char textBuffer[bufferSize];
};
