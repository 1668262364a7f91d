#pragma once

#include "telnet/TelnetProtocol.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>

// The one connection to the game server: telnet over TCP, with TLS when asked for. Incoming
// text arrives through newData with all telnet commands removed; option requests are answered
// here. The session state says when the connection can carry game text: with TLS only after a
// verified handshake, so the TCP connection alone never counts as connected.
class QTelnetSocket : public QSslSocket
{
    Q_OBJECT

public:
    enum class Tls
    {
        Off,       // plain TCP
        Preferred, // TLS first; plain when the server does not speak TLS at all
        Required,  // TLS or nothing
    };

    // Why this side ended a connection, when it did.
    enum class EndReason
    {
        None,
        NoTls,        // TLS required, the server answered the handshake with something else
        NoTlsAnswer,  // TLS required, no answer to the handshake in time
        WriteBacklog, // the server stopped taking what the client had to send
    };

    explicit QTelnetSocket(QObject* parent = nullptr);
    ~QTelnetSocket() override;

    // Ignored while a session is up; otherwise forgets the previous connection and connects.
    // It hides the base overloads on purpose: every connect has to reset the telnet state.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_CLANG("-Woverloaded-virtual")
    virtual void connectToHost(const QString& host, quint16 port);
    QT_WARNING_POP

    // Sends data escaped for telnet; dropped unless the session is up.
    void sendData(const QByteArray& data);

    // TLS is 1.2 or later with the server's certificate and host name verified; telnet runs
    // unchanged inside. Applies to the next connectToHost.
    void setTls(Tls mode) { tlsMode = mode; }

    // ConnectedState only while the session can carry game text; the other states as the
    // connection reports them, without the steps of a fall-back to plain TCP.
    SocketState sessionState() const { return session; }
    EndReason endReason() const { return reason; }

    // QSslSocket takes the peer over from its TCP connection only after it has reported
    // ConnectedState; these read it from that connection, so every state report can name it.
    QString peerName() const;
    QHostAddress peerAddress() const;
    quint16 peerPort() const;
    // Likewise the error: QSslSocket copies it only after reporting UnconnectedState.
    SocketError connectionError() const;

    static constexpr int handshakeTimeoutMs = 5000;
    // What may wait to be written before the server counts as not reading.
    static constexpr qint64 maxPendingOutput = 1 << 20;
    // What the socket buffers unread; beyond it TCP flow control holds the server back.
    static constexpr qint64 readBufferLimit = 64 * 1024;
    // Longest stretch of reading before the event loop runs again.
    static constexpr qint64 readSliceNs = 4 * 1000 * 1000;
    // The text of many reads goes out as one newData, up to this size: each piece of text
    // has a fixed cost downstream (one edit of the console, one scroll, one prompt scan).
    static constexpr int textChunkLimit = 64 * 1024;

signals:
    // buff is valid only during the emission; len is at most textChunkLimit.
    void newData(const char* buff, int len);
    void endOfRecord();
    void echoLocal(bool echo);
    void sessionStateChanged(QAbstractSocket::SocketState state);
    // The server does not speak TLS; a plain connection to it is being made.
    void fellBackToPlain();

private slots:
    void socketError(QAbstractSocket::SocketError err);
    void onReadyRead();

private:
    enum class Phase
    {
        Plain,       // a plain connection, or none
        Handshake,   // TLS attempt: the TCP connection may be up, the handshake is not done
        Switching,   // the TLS attempt is being dropped for a plain one
        FallingBack, // the plain connection after a TLS attempt is being made
        Session,     // usable
    };

    static constexpr int bufferSize = 1500;

    const QTcpSocket* transport() const;
    void onTransportState(SocketState state);
    void onEncrypted();
    void onHandshakeTimeout();
    void handshakeEnded();
    void fallBackToPlain();
    void endWith(EndReason why);
    void setSessionState(SocketState state);
    void readInput(qint64 sliceNs);
    void readSlice(qint64 sliceNs);
    void emitPendingText();
    void writeLimited(const char* data, int len);

    TelnetProtocol protocol;
    Tls tlsMode = Tls::Off;
    Phase phase = Phase::Plain;
    SocketState session = UnconnectedState;
    EndReason reason = EndReason::None;
    bool transportUp = false;
    quint64 attempt = 0;
    QString host;
    quint16 port = 0;
    QTimer handshakeTimer;
    QTimer moreInput;
    char readBuffer[bufferSize];
    char textBuffer[bufferSize];
    // Text of the reads of this slice that has not gone out yet.
    QByteArray pendingText;
};
