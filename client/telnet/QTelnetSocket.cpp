#include "telnet/QTelnetSocket.h"

#include <QElapsedTimer>

#include <limits>

namespace {
constexpr qint64 wholeBuffer = std::numeric_limits<qint64>::max();
}

QTelnetSocket::QTelnetSocket(QObject* parent)
    : QSslSocket(parent), protocol({
                              [this](const char* data, int len) { writeLimited(data, len); },
                              [this] { return session == ConnectedState; },
                              [this] {
                                  emitPendingText();
                                  emit endOfRecord();
                              },
                              [this](bool echo) {
                                  emitPendingText();
                                  emit echoLocal(echo);
                              },
                          })
{
    setReadBufferSize(readBufferLimit);
    pendingText.reserve(textChunkLimit + bufferSize);
    handshakeTimer.setSingleShot(true);
    handshakeTimer.setInterval(handshakeTimeoutMs);
    moreInput.setSingleShot(true);
    moreInput.setInterval(0);
    connect(this, &QTelnetSocket::readyRead, this, &QTelnetSocket::onReadyRead);
    connect(&moreInput, &QTimer::timeout, this, &QTelnetSocket::onReadyRead);
    connect(this, &QAbstractSocket::stateChanged, this, &QTelnetSocket::onTransportState);
    connect(this, &QSslSocket::encrypted, this, &QTelnetSocket::onEncrypted);
    connect(&handshakeTimer, &QTimer::timeout, this, &QTelnetSocket::onHandshakeTimeout);
}

QTelnetSocket::~QTelnetSocket()
{
    // The base class would end the connection when this part of the object is gone already;
    // its state reports must not reach this part's slots.
    disconnect(this, nullptr, this, nullptr);
    abort();
}

void QTelnetSocket::connectToHost(const QString& hostName, quint16 hostPort)
{
    if (session == ConnectedState)
        return;
    ++attempt;
    protocol.reset();
    handshakeTimer.stop();
    moreInput.stop();
    // The end of an earlier attempt is reported as it is.
    phase = Phase::Plain;
    abort();
    // Each attempt reports only its own error.
    setSocketError(UnknownSocketError);
    reason = EndReason::None;
    transportUp = false;
    host = hostName;
    port = hostPort;
    if (tlsMode == Tls::Off) {
        QSslSocket::connectToHost(host, port, ReadWrite, AnyIPProtocol);
        return;
    }
    phase = Phase::Handshake;
    setProtocol(QSsl::TlsV1_2OrLater);
    setPeerVerifyMode(VerifyPeer);
    connectToHostEncrypted(host, port, ReadWrite, AnyIPProtocol);
}

void QTelnetSocket::onTransportState(SocketState state)
{
    switch (phase) {
    case Phase::Plain:
    case Phase::Session:
        // What arrived before the end is handed on before the end is reported.
        if (state == ClosingState || state == UnconnectedState)
            readInput(wholeBuffer);
        setSessionState(state);
        break;
    case Phase::Handshake:
        if (state == ConnectedState) {
            transportUp = true;
            handshakeTimer.start();
        } else if (state == UnconnectedState) {
            handshakeEnded();
        } else if (state != ClosingState) {
            setSessionState(state);
        }
        break;
    case Phase::Switching:
        break;
    case Phase::FallingBack:
        if (state == ConnectedState) {
            phase = Phase::Session;
            setSessionState(state);
        } else if (state == UnconnectedState) {
            phase = Phase::Plain;
            setSessionState(state);
        }
        break;
    }
}

void QTelnetSocket::onEncrypted()
{
    if (phase != Phase::Handshake)
        return;
    handshakeTimer.stop();
    phase = Phase::Session;
    setSessionState(ConnectedState);
    // Text that came with the end of the handshake was not read while the session was down.
    moreInput.start();
}

// The TLS attempt ended before its handshake was done.
void QTelnetSocket::handshakeEnded()
{
    handshakeTimer.stop();
    // A server that was never reached, or whose certificate failed, is no case for plain
    // text: it does speak TLS, or it cannot be reached in any way.
    if (!transportUp || !sslHandshakeErrors().isEmpty()) {
        phase = Phase::Plain;
        setSessionState(UnconnectedState);
        return;
    }
    if (tlsMode == Tls::Required) {
        reason = EndReason::NoTls;
        phase = Phase::Plain;
        setSessionState(UnconnectedState);
        return;
    }
    // Not from inside the socket's own report.
    phase = Phase::Switching;
    const quint64 current = attempt;
    QTimer::singleShot(0, this, [this, current] {
        if (attempt == current && phase == Phase::Switching)
            fallBackToPlain();
    });
}

void QTelnetSocket::onHandshakeTimeout()
{
    if (phase != Phase::Handshake)
        return;
    if (tlsMode == Tls::Required)
        endWith(EndReason::NoTlsAnswer);
    else
        fallBackToPlain();
}

void QTelnetSocket::fallBackToPlain()
{
    phase = Phase::Switching;
    abort();
    protocol.reset();
    setSocketError(UnknownSocketError);
    transportUp = false;
    emit fellBackToPlain();
    phase = Phase::FallingBack;
    QSslSocket::connectToHost(host, port, ReadWrite, AnyIPProtocol);
}

void QTelnetSocket::endWith(EndReason why)
{
    reason = why;
    handshakeTimer.stop();
    moreInput.stop();
    phase = Phase::Plain;
    abort();
}

void QTelnetSocket::setSessionState(SocketState state)
{
    if (state == session)
        return;
    session = state;
    emit sessionStateChanged(state);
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
    if (session == ConnectedState && reason == EndReason::None)
        protocol.writeEscaped(data);
}

// A server that asks and asks but never reads would otherwise grow the write buffer without
// end. The connection ends from the event loop, not from inside the parser or a sender.
void QTelnetSocket::writeLimited(const char* data, int len)
{
    // Answers to what arrived just before the end have nowhere to go.
    if (reason != EndReason::None || QAbstractSocket::state() != ConnectedState)
        return;
    write(data, len);
    if (bytesToWrite() + encryptedBytesToWrite() <= maxPendingOutput)
        return;
    reason = EndReason::WriteBacklog;
    const quint64 current = attempt;
    QMetaObject::invokeMethod(
        this,
        [this, current] {
            if (attempt == current)
                endWith(EndReason::WriteBacklog);
        },
        Qt::QueuedConnection);
}

void QTelnetSocket::socketError(QAbstractSocket::SocketError err)
{
    qCDebug(lcTelnet) << "socket error" << err;
    disconnectFromHost();
}

// Qt's Windows event dispatcher hands on every socket message it has queued before it runs the
// timers and posted events (painting among them) of the same turn, so one read after another
// would hold those back for a whole flood. After a slice that read something, the next read
// waits for the zero timer, which runs behind them; a socket message meanwhile reads nothing.
void QTelnetSocket::onReadyRead()
{
    if (moreInput.isActive())
        return;
    const bool hadInput = bytesAvailable() > 0;
    readInput(readSliceNs);
    if (hadInput && !moreInput.isActive())
        moreInput.start();
}

void QTelnetSocket::readInput(qint64 sliceNs)
{
    readSlice(sliceNs);
    emitPendingText();
}

// The text goes out before anything the parser reports next, in the order it came.
void QTelnetSocket::emitPendingText()
{
    if (pendingText.isEmpty())
        return;
    // A receiver may read again from within the emission.
    QByteArray text;
    text.swap(pendingText);
    emit newData(text.constData(), text.size());
    text.resize(0);
    if (pendingText.isEmpty())
        pendingText.swap(text);
}

// Reads for at most sliceNs and then lets the event loop run, so a flood leaves room for
// typing, painting and sending; the rest is read from a zero timer.
void QTelnetSocket::readSlice(qint64 sliceNs)
{
    QElapsedTimer slice;
    slice.start();
    while (session == ConnectedState && reason == EndReason::None && isOpen()) {
        // At the end only what is buffered is left; the connection below may be closed.
        const bool ended = QAbstractSocket::state() != ConnectedState;
        if (ended && bytesAvailable() <= 0)
            return;
        if (slice.nsecsElapsed() >= sliceNs) {
            moreInput.start();
            return;
        }
        // Read until a read comes back empty: only that one makes a socket whose buffer ran
        // full fetch more, a TLS socket decrypt more.
        const qint64 got =
            read(readBuffer, ended ? qMin<qint64>(bufferSize, bytesAvailable()) : bufferSize);
        if (got == 0)
            return;
        if (got < 0) {
            // After the end, a failed read only says that nothing is left.
            if (QAbstractSocket::state() == ConnectedState) {
                qCDebug(lcTelnet) << "read failed:" << errorString();
                disconnectFromHost();
            }
            return;
        }
        const int count = protocol.parseInput(readBuffer, static_cast<int>(got), textBuffer);
        if (pendingText.size() + count > textChunkLimit)
            emitPendingText();
        pendingText.append(textBuffer, count);
    }
}
