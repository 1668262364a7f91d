#pragma once

#include "telnet/ConnectionPhases.h"
#include "telnet/TelnetProtocol.h"

#include <QHostAddress>
#include <QSize>
#include <QSslSocket>
#include <QTimer>

#include <functional>
#include <vector>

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
    using EndReason = ConnectionPhases::EndReason;

    explicit QTelnetSocket(QObject* parent = nullptr);
    ~QTelnetSocket() override;

    // Ignored while a session is up; otherwise forgets the previous connection and connects.
    // It hides the base overloads on purpose: every connect has to reset the telnet state.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_CLANG("-Woverloaded-virtual")
    virtual void connectToHost(const QString& host, quint16 port);
    QT_WARNING_POP

    // Ends a connection attempt or a closing at once; nothing more is tried until the next
    // connectToHost.
    void cancel();

    // Sends data escaped for telnet; dropped unless the session is up.
    void sendData(const QByteArray& data);
    // The console's size in characters, for servers that ask for it (NAWS).
    void setWindowSize(int columns, int lines);
    // Whether the game is read aloud, which the terminal type tells servers that ask.
    void setScreenReader(bool on) { protocol.setScreenReader(on); }

    // TLS is 1.2 or later with the server's certificate and host name verified; telnet runs
    // unchanged inside. Applies to the next connectToHost.
    void setTls(Tls mode) { tlsMode = mode; }
    // Tells a server that has completed a verified handshake before by the address and port a
    // connection reached, whatever name was typed: with TLS preferred, such a server is
    // treated as if TLS were required.
    void setKnownTlsServer(std::function<bool(const QHostAddress&, quint16)> isKnown)
    {
        knownTlsServer = std::move(isKnown);
    }
    // How long a preferred TLS handshake may wait for the first byte of an answer before the
    // server counts as not speaking TLS, and how long any handshake may take in all.
    void setHandshakeLimits(int silenceMs, int wholeMs);
    // Whether the current or last connection is plain because the player chose it, not
    // because a server did not speak TLS.
    bool isPlainByChoice() const { return chosenTls == Tls::Off; }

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
    // The TLS library's own text for the failure of EndReason TlsRefused or TlsBroken.
    QString tlsFailure() const { return tlsFailureText; }
    // Whether this side wrote again in the TLS handshake after its hello, that is whether the
    // server had accepted the hello: tells a refused hello from a refusal later on.
    bool handshakeGotPastHello() const { return handshakeWrites > 1; }

    static constexpr int silenceLimitMs = 5000;
    static constexpr int handshakeLimitMs = 30000;
    // What may wait to be written before the server counts as not reading.
    static constexpr qint64 maxPendingOutput = 1 << 20;
    // What the socket buffers unread; beyond it TCP flow control holds the server back.
    static constexpr qint64 readBufferLimit = 64 * 1024;
    // Longest stretch of reading before the event loop runs again.
    static constexpr qint64 readSliceNs = 4 * 1000 * 1000;
    // The text of many reads goes out as one newData, up to this size: each piece of text
    // has a fixed cost downstream (one edit of the console, one scroll, one prompt scan).
    static constexpr int textChunkLimit = 64 * 1024;
    // Shortest time between two window sizes passed on to the server.
    static constexpr int windowSizePauseMs = 250;

signals:
    // buff is valid only during the emission; len is at most textChunkLimit.
    void newData(const char* buff, int len);
    void endOfRecord();
    void echoLocal(bool echo);
    // The server marked the text before it as a prompt (GA or EOR); that text has gone out
    // through newData already.
    void promptMark();
    void sessionStateChanged(QAbstractSocket::SocketState state);
    // The server does not speak TLS; a plain connection to it is being made.
    void fellBackToPlain();

private slots:
    void socketError(QAbstractSocket::SocketError err);
    void onReadyRead();

private:
    static constexpr int bufferSize = 1500;

    QTcpSocket* transport() const;
    void onTransportState(SocketState state);
    void onTransportReadable();
    void onError(SocketError err);
    ConnectionPhases::Event closeEvent() const;
    void handle(ConnectionPhases::Event event);
    void perform(ConnectionPhases::Action action);
    void stopHandshakeTimers();
    bool canSend() const;
    void setSessionState(SocketState state);
    void lookForMissedEnd();
    void readInput(qint64 sliceNs);
    void readSlice(qint64 sliceNs);
    void emitPendingText();
    void writeLimited(const char* data, int len);
    void passOnWindowSize();
    void handOnPrompts(int count);

    TelnetProtocol protocol;
    Tls tlsMode = Tls::Off;
    // The mode the player chose for the current attempt.
    Tls chosenTls = Tls::Off;
    std::function<bool(const QHostAddress&, quint16)> knownTlsServer;
    ConnectionPhases::Phase phase = ConnectionPhases::Phase::Idle;
    SocketState session = UnconnectedState;
    EndReason reason = EndReason::None;
    QString tlsFailureText;
    int handshakeWrites = 0;
    QString host;
    quint16 port = 0;
    QTimer silenceTimer;
    QTimer handshakeTimer;
    QTimer moreInput;
    // Carries a step on from the event loop, not from inside a report of the socket.
    QTimer deferred;
    QTimer windowSizePause;
    QSize windowSize{-1, -1};
    QSize passedSize{-1, -1};
    char readBuffer[bufferSize];
    char textBuffer[bufferSize];
    // Text of the reads of this slice that has not gone out yet.
    QByteArray pendingText;
    // Where prompts end in the text of the read being parsed.
    std::vector<int> promptEnds;
};
