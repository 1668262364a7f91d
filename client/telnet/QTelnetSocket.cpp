#include "telnet/QTelnetSocket.h"

#include "telnet/TlsLibraryError.h"

#include <QElapsedTimer>

#include <limits>
#include <utility>

namespace {
using Event = ConnectionPhases::Event;
using Action = ConnectionPhases::Action;

constexpr qint64 wholeBuffer = std::numeric_limits<qint64>::max();
} // namespace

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
                              [this](int textLength) { promptEnds.push_back(textLength); },
                          })
{
    setReadBufferSize(readBufferLimit);
    pendingText.reserve(textChunkLimit + bufferSize);
    silenceTimer.setSingleShot(true);
    handshakeTimer.setSingleShot(true);
    setHandshakeLimits(silenceLimitMs, handshakeLimitMs);
    moreInput.setSingleShot(true);
    moreInput.setInterval(0);
    deferred.setSingleShot(true);
    deferred.setInterval(0);
    windowSizePause.setSingleShot(true);
    windowSizePause.setInterval(windowSizePauseMs);
    connect(this, &QTelnetSocket::readyRead, this, &QTelnetSocket::onReadyRead);
    connect(&moreInput, &QTimer::timeout, this, &QTelnetSocket::onReadyRead);
    connect(this, &QAbstractSocket::stateChanged, this, &QTelnetSocket::onTransportState);
    connect(this, &QSslSocket::encrypted, this, [this] { handle(Event::Encrypted); });
    connect(this, &QAbstractSocket::errorOccurred, this, &QTelnetSocket::onError);
    connect(&silenceTimer, &QTimer::timeout, this, [this] { handle(Event::SilenceTimeout); });
    connect(&handshakeTimer, &QTimer::timeout, this, [this] { handle(Event::HandshakeTimeout); });
    connect(&deferred, &QTimer::timeout, this, [this] { handle(Event::Deferred); });
    connect(&windowSizePause, &QTimer::timeout, this, &QTelnetSocket::passOnWindowSize);
    connect(this, &QSslSocket::encryptedBytesWritten, this, [this] {
        if (!isEncrypted()) {
            ++handshakeWrites;
        }
    });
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
    if (session == ConnectedState) {
        return;
    }
    chosenTls = tlsMode;
    host = hostName;
    port = hostPort;
    switch (chosenTls) {
    case Tls::Off:
        handle(Event::ConnectPlain);
        break;
    case Tls::Preferred:
        handle(Event::ConnectPreferringTls);
        break;
    case Tls::Required:
        handle(Event::ConnectRequiringTls);
        break;
    }
}

void QTelnetSocket::cancel()
{
    handle(Event::Cancel);
}

void QTelnetSocket::onTransportState(SocketState state)
{
    switch (state) {
    case HostLookupState:
        handle(Event::TcpLookingUp);
        break;
    case ConnectingState:
        handle(Event::TcpConnecting);
        break;
    case ConnectedState:
        handle(ConnectionPhases::asksForKnownServer(phase) && knownTlsServer &&
                       knownTlsServer(peerAddress(), peerPort())
                   ? Event::TcpUpAtKnownTlsServer
                   : Event::TcpUp);
        break;
    case ClosingState:
        handle(Event::TcpClosing);
        break;
    case UnconnectedState:
        handle(closeEvent());
        break;
    case BoundState:
    case ListeningState:
        break;
    }
}

// What the end of a TLS attempt tells about the server.
ConnectionPhases::Event QTelnetSocket::closeEvent() const
{
    if (!sslHandshakeErrors().isEmpty()) {
        return Event::CertificateFailed;
    }
    if (TlsLibraryError(tlsFailureText).provesTls()) {
        return Event::TlsRefused;
    }
    return Event::TcpClosed;
}

void QTelnetSocket::handle(Event event)
{
    ConnectionPhases::Step step = ConnectionPhases::next(phase, event);
    if (step.actions.testFlag(Action::HandOnText)) {
        readInput(wholeBuffer);
        // What the text brought may have moved the phase on.
        step = ConnectionPhases::next(phase, event);
    }
    phase = step.phase;
    if (step.reason != EndReason::None) {
        reason = step.reason;
    }
    for (int bit = Action::StopHandshakeTimers; bit <= Action::Disconnect; bit <<= 1) {
        if (step.actions.testFlag(static_cast<Action>(bit))) {
            perform(static_cast<Action>(bit));
        }
    }
    if (step.report) {
        setSessionState(*step.report);
    }
    if (step.then) {
        handle(*step.then);
    }
}

void QTelnetSocket::perform(Action action)
{
    switch (action) {
    case Action::HandOnText:
        // Done in handle(), before the phase changes.
        break;
    case Action::StopHandshakeTimers:
        stopHandshakeTimers();
        break;
    case Action::StopSilenceTimer:
        silenceTimer.stop();
        break;
    case Action::StopReading:
        moreInput.stop();
        break;
    case Action::CancelDeferred:
        deferred.stop();
        break;
    case Action::Abort:
        abort();
        break;
    case Action::ForgetAttempt:
        protocol.reset();
        // Each attempt reports only its own error.
        setSocketError(UnknownSocketError);
        tlsFailureText.clear();
        handshakeWrites = 0;
        reason = EndReason::None;
        break;
    case Action::WatchAnswer:
        if (QTcpSocket* tcp = transport()) {
            connect(tcp, &QIODevice::readyRead, this, &QTelnetSocket::onTransportReadable,
                    Qt::UniqueConnection);
        }
        break;
    case Action::StartHandshakeTimer:
        handshakeTimer.start();
        break;
    case Action::StartSilenceTimer:
        silenceTimer.start();
        break;
    case Action::AnnounceFallBack:
        emit fellBackToPlain();
        break;
    case Action::DialPlain:
        QSslSocket::connectToHost(host, port, ReadWrite, AnyIPProtocol);
        break;
    case Action::DialEncrypted:
        setProtocol(QSsl::TlsV1_2OrLater);
        setPeerVerifyMode(VerifyPeer);
        connectToHostEncrypted(host, port, ReadWrite, AnyIPProtocol);
        break;
    case Action::ReadSoon:
        moreInput.start();
        break;
    case Action::Defer:
        deferred.start();
        break;
    case Action::Disconnect:
        disconnectFromHost();
        break;
    }
}

void QTelnetSocket::setHandshakeLimits(int silenceMs, int wholeMs)
{
    silenceTimer.setInterval(silenceMs);
    handshakeTimer.setInterval(wholeMs);
}

void QTelnetSocket::stopHandshakeTimers()
{
    silenceTimer.stop();
    handshakeTimer.stop();
}

// Only that the server answered matters here; the TLS layer reads the bytes itself.
void QTelnetSocket::onTransportReadable()
{
    handle(Event::FirstTlsByte);
}

void QTelnetSocket::onError(SocketError err)
{
    const bool tlsError =
        err == SslHandshakeFailedError || err == SslInternalError || err == SslInvalidUserDataError;
    if (tlsError && tlsFailureText.isEmpty()) {
        tlsFailureText = errorString();
    }
    if (err == RemoteHostClosedError) {
        handle(Event::ServerClosed);
    } else if (tlsError) {
        handle(Event::TlsFailed);
    }
}

void QTelnetSocket::setSessionState(SocketState state)
{
    if (state == session) {
        return;
    }
    session = state;
    emit sessionStateChanged(state);
}

QTcpSocket* QTelnetSocket::transport() const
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

bool QTelnetSocket::canSend() const
{
    return ConnectionPhases::takesInput(phase) && QAbstractSocket::state() == ConnectedState;
}

void QTelnetSocket::sendData(const QByteArray& data)
{
    if (session == ConnectedState && canSend()) {
        protocol.writeEscaped(data);
    }
}

// A server that asks and asks but never reads would otherwise grow the write buffer without
// end. The connection ends from the event loop, not from inside the parser or a sender.
void QTelnetSocket::writeLimited(const char* data, int len)
{
    // Answers to what arrived just before the end have nowhere to go.
    if (!canSend()) {
        return;
    }
    write(data, len);
    if (bytesToWrite() + encryptedBytesToWrite() <= maxPendingOutput) {
        return;
    }
    handle(Event::WriteBacklog);
}

void QTelnetSocket::setWindowSize(int columns, int lines)
{
    windowSize = QSize(columns, lines);
    if (!windowSizePause.isActive()) {
        passOnWindowSize();
    }
}

// While the player drags the window's edge the size changes with every mouse move; the
// server hears the first change at once and then at most one per pause.
void QTelnetSocket::passOnWindowSize()
{
    if (windowSize == passedSize) {
        return;
    }
    passedSize = windowSize;
    protocol.setWindowSize(windowSize.width(), windowSize.height());
    windowSizePause.start();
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
    if (moreInput.isActive()) {
        return;
    }
    const bool hadInput = bytesAvailable() > 0;
    readInput(readSliceNs);
    if (hadInput && !moreInput.isActive()) {
        moreInput.start();
    } else if (!hadInput) {
        lookForMissedEnd();
    }
}

// Windows reports the server's close once. When it comes while the full buffer has reading
// switched off, or while a read waits for the zero timer, nothing reports it again and the
// connection would seem up for good. So when a burst is read to its end, the connection
// below is asked directly. An end arrives through the usual signals; new bytes may not, from
// within the report of the last ones, so they are read from the zero timer.
void QTelnetSocket::lookForMissedEnd()
{
    // Under TLS the plain bytes belong to the TLS layer, which reads them itself.
    QTcpSocket* tcp = transport();
    if (mode() != UnencryptedMode || !tcp || tcp->state() != ConnectedState ||
        session != ConnectedState) {
        return;
    }
    if (tcp->waitForReadyRead(0) && session == ConnectedState && !moreInput.isActive()) {
        moreInput.start();
    }
}

void QTelnetSocket::readInput(qint64 sliceNs)
{
    readSlice(sliceNs);
    emitPendingText();
}

// The text goes out before anything the parser reports next, in the order it came.
void QTelnetSocket::emitPendingText()
{
    if (pendingText.isEmpty()) {
        return;
    }
    // A receiver may read again from within the emission.
    QByteArray text;
    text.swap(pendingText);
    emit newData(text.constData(), text.size());
    text.resize(0);
    if (pendingText.isEmpty()) {
        pendingText.swap(text);
    }
}

// Reads for at most sliceNs and then lets the event loop run, so a flood leaves room for
// typing, painting and sending; the rest is read from a zero timer.
void QTelnetSocket::readSlice(qint64 sliceNs)
{
    QElapsedTimer slice;
    slice.start();
    while (session == ConnectedState && ConnectionPhases::carriesText(phase) && isOpen()) {
        // At the end only what is buffered is left; the connection below may be closed.
        const bool ended = QAbstractSocket::state() != ConnectedState;
        if (ended && bytesAvailable() <= 0) {
            return;
        }
        if (slice.nsecsElapsed() >= sliceNs) {
            moreInput.start();
            return;
        }
        // Read until a read comes back empty: only that one makes a socket whose buffer ran
        // full fetch more, a TLS socket decrypt more.
        const qint64 got =
            read(readBuffer, ended ? qMin<qint64>(bufferSize, bytesAvailable()) : bufferSize);
        if (got == 0) {
            return;
        }
        if (got < 0) {
            // After the end, a failed read only says that nothing is left.
            if (QAbstractSocket::state() == ConnectedState) {
                qCDebug(lcTelnet) << "read failed:" << errorString();
                disconnectFromHost();
            }
            return;
        }
        const int count = protocol.parseInput(readBuffer, static_cast<int>(got), textBuffer);
        if (!promptEnds.empty()) {
            handOnPrompts(count);
            continue;
        }
        if (pendingText.size() + count > textChunkLimit) {
            emitPendingText();
        }
        pendingText.append(textBuffer, count);
    }
}

// Each prompt goes out as text of its own, followed by its mark. Receivers may read again from
// within the signals, so the text and the marks of this read are taken out first.
void QTelnetSocket::handOnPrompts(int count)
{
    const std::vector<int> ends = std::exchange(promptEnds, {});
    const QByteArray text(textBuffer, count);
    int from = 0;
    for (const int end : ends) {
        pendingText.append(text.constData() + from, end - from);
        from = end;
        emitPendingText();
        emit promptMark();
    }
    pendingText.append(text.constData() + from, count - from);
}
