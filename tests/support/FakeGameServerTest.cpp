/*
 * Checks the byte-literal helpers and the fake server with plain QTcpSocket clients, before other
 * tests build on them. Client and server share one thread, so after connecting, each test waits
 * for the server to take the client before it sends or counts anything. Waits go through the event
 * loop, which lets both ends make progress.
 */
#include "FakeGameServer.h"
#include "Bytes.h"

#include <QTcpSocket>
#include <QTest>

namespace {
bool connectClient(QTcpSocket& client, const FakeGameServer& server)
{
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    return client.waitForConnected(FakeGameServer::defaultTimeoutMs);
}

bool waitForBytes(QTcpSocket& client, QByteArray& into, int count)
{
    // Collects across several reads, since TCP may split an answer. It stops at count bytes or
    // more, so the caller compares the content itself.
    return QTest::qWaitFor(
        [&] {
            into += client.readAll();
            return into.size() >= count;
        },
        FakeGameServer::defaultTimeoutMs);
}
} // namespace

class FakeGameServerTest : public QObject
{
    Q_OBJECT

private slots:
    void bytesTurnsEscapesIntoBytes_data();
    void bytesTurnsEscapesIntoBytes();
    void recordsWhatAClientSendsAcrossReconnects();
    void sendChunkedDeliversPiecesInSeparateReads();
    void closeClientEndsTheConnection();
    void aProbeCountsTheConnectionsStartedBeforeItAndLeavesTheClient();
};

void FakeGameServerTest::bytesTurnsEscapesIntoBytes_data()
{
    QTest::addColumn<QByteArray>("escapedText");
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("telnet command") << QByteArray("%FF%FD%18") << QByteArray("\xFF\xFD\x18");
    QTest::newRow("lower-case hex and text") << QByteArray("a%0d%0Ab") << QByteArray("a\r\nb");
    // The explicit length keeps the NUL and the y; without it the literal would end after the x.
    QTest::newRow("NUL") << QByteArray("x%00y") << QByteArray("x\0y", 3);
    QTest::newRow("percent sign") << QByteArray("100%%") << QByteArray("100%");
    QTest::newRow("empty") << QByteArray("") << QByteArray();
}

void FakeGameServerTest::bytesTurnsEscapesIntoBytes()
{
    QFETCH(QByteArray, escapedText);
    QFETCH(QByteArray, raw);
    QCOMPARE(bytes(escapedText.constData()), raw);
    // The round trip need not give back the same text, only the same bytes: a percent sign comes
    // back from escaped() as %25, not as %%.
    QCOMPARE(bytes(escaped(raw).toLatin1().constData()), raw);
}

void FakeGameServerTest::recordsWhatAClientSendsAcrossReconnects()
{
    FakeGameServer server;
    QVERIFY(server.port() != 0);
    for (int round = 1; round <= 2; ++round) {
        QTcpSocket client;
        QVERIFY(connectClient(client, server));
        QVERIFY(server.waitForClient());
        QCOMPARE(server.connectionCount(), round);

        client.write("hello " + QByteArray::number(round));
        QVERIFY(server.waitForReceived("hello " + QByteArray::number(round)));
        server.send("ok");
        QByteArray answer;
        QVERIFY(waitForBytes(client, answer, 2));
        QCOMPARE(answer, QByteArray("ok"));

        client.disconnectFromHost();
        QVERIFY(server.waitForDisconnect());
        QVERIFY(!server.hasClient());
    }
    // The buffer spans both rounds, so the second client's bytes follow the first's with nothing
    // between them.
    QCOMPARE(server.received(), QByteArray("hello 1hello 2"));
    server.clearReceived();
    QCOMPARE(server.received(), QByteArray());
}

void FakeGameServerTest::sendChunkedDeliversPiecesInSeparateReads()
{
    FakeGameServer server;
    QTcpSocket client;
    QVERIFY(connectClient(client, server));
    QVERIFY(server.waitForClient());

    QByteArray got;
    int reads = 0;
    connect(&client, &QTcpSocket::readyRead, &client, [&] {
        got += client.readAll();
        ++reads;
    });
    // Three pieces, at offsets 0, 2 and 4, with two pauses of 30 ms between them.
    server.sendChunked("abcdef", 2, 30);
    QVERIFY(QTest::qWaitFor([&] { return got.size() == 6; }, FakeGameServer::defaultTimeoutMs));
    QCOMPARE(got, QByteArray("abcdef"));
    // Two reads are enough to prove a split. Asking for three would fail whenever a slow machine
    // merges two neighbouring pieces into one read.
    QVERIFY2(reads >= 2, qPrintable(QString::number(reads)));
}

void FakeGameServerTest::closeClientEndsTheConnection()
{
    FakeGameServer server;
    QTcpSocket client;
    QVERIFY(connectClient(client, server));
    QVERIFY(server.waitForClient());

    server.send("bye");
    server.closeClient();
    QVERIFY(server.waitForDisconnect());
    QVERIFY(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; },
                            FakeGameServer::defaultTimeoutMs));
    // Data that arrived before the close stays readable in the unconnected socket.
    QCOMPARE(client.readAll(), QByteArray("bye"));
}

void FakeGameServerTest::aProbeCountsTheConnectionsStartedBeforeItAndLeavesTheClient()
{
    FakeGameServer server;
    QCOMPARE(server.connectionsBeforeAProbe(), 0);
    QTcpSocket client;
    QVERIFY(connectClient(client, server));
    QVERIFY(server.waitForClient());
    QTcpSocket late;
    // Started, not waited for: the probe still finds it accepted.
    late.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    // The two are client and late; the probe itself is left out, also from connectionCount()
    // below.
    QCOMPARE(server.connectionsBeforeAProbe(), 2);
    QCOMPARE(server.connectionCount(), 2);

    QVERIFY(server.hasClient());
    // As the newest connection, late has replaced the first client. Its bytes arriving shows that
    // the probe did not take its place.
    late.write("spät");
    QVERIFY(server.waitForReceived("spät"));
}

// Sockets need an event loop but no display, so the application runs without a GUI.
QTEST_GUILESS_MAIN(FakeGameServerTest)
#include "FakeGameServerTest.moc"
