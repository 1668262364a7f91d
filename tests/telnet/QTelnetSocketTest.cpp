#include "telnet/QTelnetSocket.h"

#include "Bytes.h"
#include "FakeGameServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// A telnet connection to a fake server that records the text and signals in order.
struct Session
{
    // Declared before the socket, so it is destroyed after it and outlives the client end of the
    // connection.
    FakeGameServer server;
    QTelnetSocket telnet;
    QByteArray text;
    // Length of the chunk that each newData signal carried, which may hold the text of several
    // reads.
    QList<int> readSizes;
    // Shared log of text and signals, so that one comparison checks their order too. Text is
    // stored escaped: a line feed shows up as %0A.
    QStringList events;

    Session()
    {
        QObject::connect(&telnet, &QTelnetSocket::newData, &telnet,
                         [this](const char* buff, int len) {
                             text.append(buff, len);
                             readSizes << len;
                             events << "text " + escaped(QByteArray(buff, len));
                         });
        QObject::connect(&telnet, &QTelnetSocket::echoLocal, &telnet, [this](bool echo) {
            events << (echo ? "echoLocal true" : "echoLocal false");
        });
        QObject::connect(&telnet, &QTelnetSocket::endOfRecord, &telnet,
                         [this] { events << QStringLiteral("endOfRecord"); });
        QObject::connect(&telnet, &QTelnetSocket::promptMark, &telnet,
                         [this] { events << QStringLiteral("promptMark"); });
    }

    // Waits for both ends: the server must have accepted the client, and the client must have
    // noticed that it is connected. It can be called again after a disconnect, and the recorded
    // text and events then carry on from the earlier connection.
    bool open()
    {
        telnet.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        return server.waitForClient() && isConnected();
    }

    bool isConnected()
    {
        // Runs the event loop until the state is reached and gives false after the time-out, so
        // this is a wait and not a plain query.
        return QTest::qWaitFor([this] { return telnet.state() == QAbstractSocket::ConnectedState; },
                               FakeGameServer::defaultTimeoutMs);
    }

    bool isUnconnected()
    {
        return QTest::qWaitFor(
            [this] { return telnet.state() == QAbstractSocket::UnconnectedState; },
            FakeGameServer::defaultTimeoutMs);
    }

    bool waitForText(const QByteArray& expected)
    {
        // Stops as soon as enough bytes are there and then compares them. Wrong or surplus text of
        // sufficient length therefore fails at once, while missing text fails after the time-out.
        return QTest::qWaitFor([&] { return text.size() >= expected.size(); },
                               FakeGameServer::defaultTimeoutMs) &&
               text == expected;
    }
};
} // namespace

class QTelnetSocketTest : public QObject
{
    Q_OBJECT

private slots:
    void answersReachTheServerByteExact();
    void signalsComeBeforeTheTextOfTheSameRead();
    void sequencesSplitAcrossReadsOnTheWire();
    void aPromptMarkFollowsThePromptsText();
    void windowSizesReachTheServerAtMostOncePerPause();
    void nothingIsSentBeforeTheConnectionIsUp();
    void connectToHostWhileConnectedIsIgnored();
    void aNewConnectionStartsWithFreshNegotiations();
    void aLargeBurstArrivesWholeInBoundedChunks();
    void aFloodIsReadInSlicesThatLeaveTheEventLoopRunning();
    void aServerThatNeverReadsIsCutOffAtTheOutputBound();
    void whatCameBeforeTheServerClosedIsHandedOnFirst();
    void onlySilenceCutsAPreferredHandshakeShort_data();
    void onlySilenceCutsAPreferredHandshakeShort();
};

void QTelnetSocketTest::answersReachTheServerByteExact()
{
    Session session;
    QVERIFY(session.open());

    // DO TTYPE, WILL ECHO, DO NAWS, WILL SGA, SB TTYPE SEND
    session.server.send(bytes("%FF%FD%18%FF%FB%01%FF%FD%1F%FF%FB%03%FF%FA%18%01%FF%F0"));
    // In order: WILL TTYPE, DO ECHO, WILL NAWS, DONT SGA, and a sub-negotiation in which 00 (IS)
    // precedes the terminal name.
    const QByteArray answers =
        bytes("%FF%FB%18%FF%FD%01%FF%FB%1F%FF%FE%03%FF%FA%18%00BrandorTerminal%FF%F0");
    QVERIFY(session.server.waitForReceived(answers));
    // Compares the whole buffer, so extra bytes around the expected answers fail as well.
    QCOMPARE(session.server.received(), answers);
    // Input made of negotiations alone must not cause a newData signal, not even one with length
    // 0.
    QVERIFY(session.readSizes.isEmpty());
}

void QTelnetSocketTest::signalsComeBeforeTheTextOfTheSameRead()
{
    Session session;
    QVERIFY(session.open());

    session.server.send(bytes("Willkommen\r\n%FF%FB%01Passwort: %FF%EF"));
    QVERIFY(session.waitForText("Willkommen\nPasswort: "));
    QCOMPARE(session.events, (QStringList{"echoLocal false", "endOfRecord",
                                          "text Willkommen%0APasswort: ", "promptMark"}));
}

// A prompt is complete when its mark comes: its text has gone out, and what follows the mark
// in the same read has not.
void QTelnetSocketTest::aPromptMarkFollowsThePromptsText()
{
    Session session;
    QVERIFY(session.open());

    session.server.send(bytes("Willkommen!\r\nHP 20> %FF%F9Ein Ork kommt.\r\nHP 12> %FF%EF"));
    QVERIFY(session.waitForText("Willkommen!\nHP 20> Ein Ork kommt.\nHP 12> "));
    // EOR's own signal comes before the text of its read, as it always has.
    QCOMPARE(session.events, (QStringList{"endOfRecord", "text Willkommen!%0AHP 20> ", "promptMark",
                                          "text Ein Ork kommt.%0AHP 12> ", "promptMark"}));
}

// A size goes out at once unless one went out less than a pause ago; the many of a window edge
// being dragged leave only the last one for the end of the pause.
void QTelnetSocketTest::windowSizesReachTheServerAtMostOncePerPause()
{
    Session session;
    session.telnet.setWindowSize(80, 24);
    QVERIFY(session.open());
    session.server.send(bytes("%FF%FD%1F"));
    const QByteArray first = bytes("%FF%FB%1F%FF%FA%1F%00%50%00%18%FF%F0");
    QVERIFY(session.server.waitForReceived(first));

    session.server.clearReceived();
    for (int columns = 81; columns <= 120; ++columns) {
        session.telnet.setWindowSize(columns, 30);
    }
    const QByteArray changed = bytes("%FF%FA%1F%00%51%00%1E%FF%F0");
    const QByteArray last = bytes("%FF%FA%1F%00%78%00%1E%FF%F0");
    QVERIFY(session.server.waitForReceived(last));
    // The first change goes out at once when the pause after the connection's size is over.
    const QByteArray received = session.server.received();
    QVERIFY2(received == last || received == changed + last, qPrintable(escaped(received)));
}

void QTelnetSocketTest::sequencesSplitAcrossReadsOnTheWire()
{
    Session session;
    QVERIFY(session.open());

    // A piece can end inside CR LF, inside the DO request, inside the sub-negotiation or between
    // the two bytes of IAC IAC. The result must be the same as if everything had come in one read.
    session.server.sendChunked(bytes("ab\r\ncd%FF%FD%18%FF%FA%18%01%FF%F0ef%FF%FF"), 1, 5);
    QVERIFY(session.waitForText(bytes("ab\ncdef%FF")));
    const QByteArray answers = bytes("%FF%FB%18%FF%FA%18%00BrandorTerminal%FF%F0");
    QVERIFY(session.server.waitForReceived(answers));
    QCOMPARE(session.server.received(), answers);
}

void QTelnetSocketTest::nothingIsSentBeforeTheConnectionIsUp()
{
    Session session;
    // Sent with no connection at all. It must be dropped and not queued, or it would arrive ahead
    // of "look" below.
    session.telnet.sendData("before\n");
    session.telnet.connectToHost(QStringLiteral("127.0.0.1"), session.server.port());
    // A loopback connect may complete at once; only a pending one must drop the data.
    if (session.telnet.state() != QAbstractSocket::ConnectedState) {
        session.telnet.sendData("connecting\n");
    }
    QVERIFY(session.server.waitForClient());
    QVERIFY(session.isConnected());

    // The first data sent on a working connection. Outside binary mode the line feed goes out as
    // CR LF, and the exact comparison shows that neither earlier text was kept.
    session.telnet.sendData("look\n");
    QVERIFY(session.server.waitForReceived("look\r\n"));
    QCOMPARE(session.server.received(), QByteArray("look\r\n"));
}

void QTelnetSocketTest::connectToHostWhileConnectedIsIgnored()
{
    Session session;
    QVERIFY(session.open());
    session.server.send(bytes("%FF%FD%00")); // DO BINARY
    // Waiting for WILL BINARY proves that binary mode is on before the second connectToHost is
    // tried.
    QVERIFY(session.server.waitForReceived(bytes("%FF%FB%00")));

    // A second server on its own port, so that a connection made by mistake would be seen there.
    FakeGameServer other;
    QSignalSpy stateChanges(&session.telnet, &QTelnetSocket::sessionStateChanged);
    session.telnet.connectToHost(QStringLiteral("127.0.0.1"), other.port());
    QCOMPARE(stateChanges.count(), 0);
    // Success here means that the 200 ms pass without a client, so this line costs that time on a
    // good run.
    QVERIFY(!other.waitForClient(200));
    QCOMPARE(session.telnet.state(), QAbstractSocket::ConnectedState);

    // Binary mode survived: the negotiations were not reset.
    session.server.clearReceived();
    session.telnet.sendData("\n");
    QVERIFY(session.server.waitForReceived("\n"));
    QCOMPARE(session.server.received(), QByteArray("\n"));
    QCOMPARE(session.server.connectionCount(), 1);
}

void QTelnetSocketTest::aNewConnectionStartsWithFreshNegotiations()
{
    Session session;
    QVERIFY(session.open());
    // DO BINARY, WILL ECHO, then a sub-negotiation that never ends.
    session.server.send(bytes("%FF%FD%00%FF%FB%01%FF%FA%18%01"));
    // The answers show that the socket has handled the requests, so there is old state to forget
    // when the server closes.
    QVERIFY(session.server.waitForReceived(bytes("%FF%FB%00%FF%FD%01")));
    session.server.closeClient();
    QVERIFY(session.isUnconnected());

    // Cleared before the new connection opens, so that none of its answers can be lost.
    session.server.clearReceived();
    QVERIFY(session.open());
    QCOMPARE(session.server.connectionCount(), 2);
    // Checks two leftovers: an open sub-negotiation would swallow "abc", and a remembered WILL
    // ECHO would go unanswered. The IAC SE without a beginning is ignored.
    session.server.send(bytes("abc%FF%F0%FF%FB%01"));
    QVERIFY(session.waitForText("abc"));
    QVERIFY(session.server.waitForReceived(bytes("%FF%FD%01")));
    // CR LF on the wire shows that the binary mode of the first connection is gone too.
    session.telnet.sendData("\n");
    QVERIFY(session.server.waitForReceived("\r\n"));
    QCOMPARE(session.server.received(), bytes("%FF%FD%01\r\n"));
}

// Many reads go out as one chunk, but no chunk grows past the bound, and the text of earlier
// reads goes out before a signal that a later read brings.
void QTelnetSocketTest::aLargeBurstArrivesWholeInBoundedChunks()
{
    constexpr int chunkLimit = 64 * 1024;
    // Tolerance for the position of the signal: the text of one read may still follow it.
    constexpr int readSize = 1500;
    Session session;
    QVERIFY(session.open());
    // Stays at -1 if the signal does not come, which then fails the lower bound at the end.
    int textBeforeSignal = -1;
    QObject::connect(&session.telnet, &QTelnetSocket::echoLocal, &session.telnet,
                     [&] { textBeforeSignal = session.text.size(); });

    QByteArray burst;
    for (int i = 0; burst.size() < 300 * 1000; ++i) {
        // Counting numbers make the text differ from place to place, so a lost, doubled or swapped
        // chunk shows up in the comparison.
        burst += QByteArray::number(i) + ' ';
    }
    session.server.send(burst + bytes("%FF%FB%01Passwort: "));
    QVERIFY(session.waitForText(burst + "Passwort: "));
    QVERIFY(session.text == burst + "Passwort: ");
    // At least 300000 bytes in chunks of at most 65536 need five chunks, since four hold just
    // 262144.
    QVERIFY2(session.readSizes.size() >= 5, qPrintable(QString::number(session.readSizes.size())));
    for (const int size : qAsConst(session.readSizes)) {
        QVERIFY2(size <= chunkLimit, qPrintable(QString::number(size)));
    }
    // Only the text of the read that holds the sequence follows it.
    QVERIFY2(textBeforeSignal >= burst.size() - readSize && textBeforeSignal <= burst.size(),
             qPrintable(QString::number(textBeforeSignal)));
}

void QTelnetSocketTest::aFloodIsReadInSlicesThatLeaveTheEventLoopRunning()
{
    // A receiver as slow as a console that lays out every chunk: whoever drains a buffer of
    // many chunks in one go blocks the loop for their sum. Counted in chunks between two turns
    // of the event loop, not in milliseconds, so a loaded machine cannot make it fail.
    constexpr qint64 costPerChunkNs = 2 * 1000 * 1000;
    constexpr int floodSize = 1 << 20;
    // The flood of 1048576 bytes makes at least 16 chunks of 64 KiB, so draining it in one turn
    // would exceed this number.
    constexpr int generousChunksPerTurn = 8;
    Session session;
    QVERIFY(session.open());
    qint64 mostBuffered = 0;
    int chunksThisTurn = 0;
    int mostChunksPerTurn = 0;
    // Connected after the recorder in Session, so the text has already been appended when this
    // runs. The busy loop does not return to the event loop, and the ticker cannot reset the count
    // in the meantime.
    QObject::connect(&session.telnet, &QTelnetSocket::newData, &session.telnet, [&] {
        mostBuffered = qMax(mostBuffered, session.telnet.bytesAvailable());
        mostChunksPerTurn = qMax(mostChunksPerTurn, ++chunksThisTurn);
        QElapsedTimer busy;
        busy.start();
        while (busy.nsecsElapsed() < costPerChunkNs) {
        }
    });
    QTimer ticker;
    ticker.setInterval(1);
    // A time-out is delivered by the event loop, so setting the count to zero marks a new turn.
    QObject::connect(&ticker, &QTimer::timeout, [&] { chunksThisTurn = 0; });

    const QByteArray flood(floodSize, 'x');
    session.server.send(flood);
    ticker.start();
    QVERIFY(QTest::qWaitFor([&] { return session.text.size() == floodSize; }, 60000));
    ticker.stop();
    QVERIFY(session.text == flood);
    QVERIFY2(mostChunksPerTurn <= generousChunksPerTurn,
             qPrintable(QString("%1 chunks in one turn of the event loop").arg(mostChunksPerTurn)));
    // The rest of the flood waited in the server, held back by TCP. The TLS socket and the TCP
    // connection below it buffer up to the limit each.
    QVERIFY2(mostBuffered <= 2 * QTelnetSocket::readBufferLimit,
             qPrintable(QString("%1 bytes buffered").arg(mostBuffered)));
}

void QTelnetSocketTest::aServerThatNeverReadsIsCutOffAtTheOutputBound()
{
    Session session;
    QVERIFY(session.open());
    session.server.stopReading();
    qint64 mostPending = 0;
    // Samples the backlog whenever some of it is written; the loop below samples it again after
    // each round.
    QObject::connect(&session.telnet, &QIODevice::bytesWritten, &session.telnet,
                     [&] { mostPending = qMax(mostPending, session.telnet.bytesToWrite()); });

    // Every DO NAWS is answered; far more answers than the kernel buffers of both sides hold.
    QByteArray requests;
    // One batch is 300000 bytes and asks for as many bytes of answers, because DO NAWS and WILL
    // NAWS are three bytes each. A repeated DO of another option would be answered once and build
    // no backlog.
    for (int i = 0; i < 100000; ++i) {
        requests += bytes("%FF%FD%1F");
    }
    // Ends early once the socket has given up. Otherwise 100 rounds send 30 MB of requests, and
    // isUnconnected() below decides.
    for (int round = 0; round < 100 && session.telnet.state() == QAbstractSocket::ConnectedState;
         ++round) {
        session.server.send(requests);
        QTest::qWait(20);
        mostPending = qMax(mostPending, session.telnet.bytesToWrite());
    }
    QVERIFY(session.isUnconnected());
    QCOMPARE(session.telnet.endReason(), QTelnetSocket::EndReason::WriteBacklog);
    QVERIFY2(mostPending <= QTelnetSocket::maxPendingOutput + 1500,
             qPrintable(QString("%1 bytes waited to be written").arg(mostPending)));

    // The next connection starts without the old reason.
    QVERIFY(session.open());
    QCOMPARE(session.telnet.endReason(), QTelnetSocket::EndReason::None);
}

void QTelnetSocketTest::whatCameBeforeTheServerClosedIsHandedOnFirst()
{
    Session session;
    QObject::connect(&session.telnet, &QTelnetSocket::sessionStateChanged, &session.telnet,
                     [&](QAbstractSocket::SocketState state) {
                         // Notes how much text had been handed on at the moment the end was
                         // announced.
                         if (state == QAbstractSocket::UnconnectedState) {
                             session.events
                                 << QString("unconnected after %1").arg(session.text.size());
                         }
                     });
    QVERIFY(session.open());
    const QByteArray last(300 * 1000, 'y');
    session.server.send(last);
    // Closes straight after sending, while much of the text may still be on its way to the client.
    session.server.closeClient();
    QVERIFY(session.isUnconnected());
    QCOMPARE(session.text.size(), last.size());
    // Being the last event, the state change came after the final text, and its number shows that
    // all 300000 bytes were there by then.
    QCOMPARE(session.events.last(), QString("unconnected after %1").arg(last.size()));
}

// Supplies a QCoreApplication, whose event loop the sockets and timers need, without a GUI. The
// moc include belongs to the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(QTelnetSocketTest)
#include "QTelnetSocketTest.moc"

void QTelnetSocketTest::onlySilenceCutsAPreferredHandshakeShort_data()
{
    QTest::addColumn<bool>("required");
    QTest::addColumn<QByteArray>("answer");
    // Connections the server should count: 1 for the TLS attempt, 2 if a plain one follows it.
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("reason");
    const QByteArray silent;
    // The start of a TLS record header, and then nothing.
    const QByteArray stalled = bytes("%16%03%03");
    // The enum travels as an int, so the column needs no meta-type for it.
    const auto reason = [](QTelnetSocket::EndReason why) { return static_cast<int>(why); };
    QTest::newRow("silent, TLS preferred: plain after the silence")
        << false << silent << 2 << reason(QTelnetSocket::EndReason::None);
    QTest::newRow("silent, TLS required: no answer after the whole time")
        << true << silent << 1 << reason(QTelnetSocket::EndReason::NoTlsAnswer);
    QTest::newRow("answered, TLS preferred: no plain, a time-out after the whole time")
        << false << stalled << 1 << reason(QTelnetSocket::EndReason::HandshakeTimeout);
    QTest::newRow("answered, TLS required: a time-out after the whole time")
        << true << stalled << 1 << reason(QTelnetSocket::EndReason::HandshakeTimeout);
}

void QTelnetSocketTest::onlySilenceCutsAPreferredHandshakeShort()
{
    QFETCH(bool, required);
    QFETCH(QByteArray, answer);
    QFETCH(int, connections);
    QFETCH(int, reason);
    constexpr int silenceMs = 500;
    constexpr int wholeMs = 2000;
    Session session;
    QSignalSpy fallBacks(&session.telnet, &QTelnetSocket::fellBackToPlain);
    // Set before connecting, as the limits and the TLS mode are meant for the attempt that
    // follows.
    session.telnet.setHandshakeLimits(silenceMs, wholeMs);
    session.telnet.setTls(required ? QTelnetSocket::Tls::Required : QTelnetSocket::Tls::Preferred);
    session.telnet.connectToHost(QStringLiteral("127.0.0.1"), session.server.port());
    // 16 03 begins a TLS handshake record. Waiting for it ensures that the answer comes after the
    // client has started its handshake.
    QVERIFY(session.server.waitForReceived(bytes("%16%03")));
    if (!answer.isEmpty()) {
        session.server.send(answer);
    }

    // TCP is already up here, so this waits for the handshake to be settled, either way. The
    // time-out must be longer than wholeMs, or the slow rows would fail.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return session.telnet.sessionState() != QAbstractSocket::HostLookupState &&
                   session.telnet.sessionState() != QAbstractSocket::ConnectingState;
        },
        FakeGameServer::defaultTimeoutMs));
    QCOMPARE(static_cast<int>(session.telnet.endReason()), reason);
    // One fall-back goes with two connections and none with one.
    QCOMPARE(fallBacks.count(), connections - 1);
    // Retries, because the client may see the plain connection before the server has counted it.
    QTRY_COMPARE(session.server.connectionCount(), connections);
    QCOMPARE(session.telnet.sessionState(), connections == 2 ? QAbstractSocket::ConnectedState
                                                             : QAbstractSocket::UnconnectedState);
}
