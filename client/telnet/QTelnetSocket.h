#pragma once

#include "telnet/TelnetProtocol.h"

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

    TelnetProtocol protocol;
    char readBuffer[bufferSize];
    char textBuffer[bufferSize];
};
