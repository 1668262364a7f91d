/*
 * Checks where the news page is fetched from and what the console shows for a good or a failed
 * reply. The tests start a small HTTPS server on loopback, send one real request through
 * NewsFeed::request() and hand the finished reply to NewsFeed::showReply(), then compare the
 * console text. One certificate, made in initTestCase(), is served by each test server; a test
 * decides whether the client accepts it by adding it to the TLS configuration or leaving it out.
 */
#include "info/NewsFeed.h"
#include "console/QTextConsole.h"

#include "BuildConfig.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QSslKey>

#include "TestCertificate.h"
#include <QSslSocket>
#include <QTcpServer>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QString failureLine = QStringLiteral("<Vexto> News nicht erreichbar!");

// Answers the first request on each connection with a fixed HTTP response over TLS and
// closes; listens on loopback only and stops when destroyed.
class TlsHttpServer : public QTcpServer
{
public:
    TlsHttpServer(const QSslCertificate& certificate, const QSslKey& key, QByteArray response)
        : certificate(certificate), key(key), response(std::move(response))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        // The descriptor was not taken over, so there is no connection to serve and no signal that
        // would delete the socket later.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // A request can arrive in several reads, so the bytes are gathered here. The lambda holds
        // a copy of the pointer, which keeps the buffer alive as long as the connection to it.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            // The empty line ends the header of a GET, which has no body to wait for.
            if (received->contains("\r\n\r\n")) {
                socket->write(response);
                // disconnectFromHost() first sends what is still waiting to be written, so the
                // response is not cut off.
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // The handshake uses the certificate and key set above, so it must start after them. The
        // data read later in the lambda is already decrypted.
        socket->startServerEncryption();
    }

private:
    QSslCertificate certificate;
    QSslKey key;
    QByteArray response;
};

// Content-Length counts bytes, not characters: an "ö" in UTF-8 adds 2.
QByteArray httpResponse(const QByteArray& status, const QByteArray& body)
{
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A port on loopback on which nobody listens.
quint16 unusedPort()
{
    // listen() without a port lets the system choose a free one. The probe closes when it goes out
    // of scope, and after that a connection to this port is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QUrl newsUrl(quint16 port)
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1/content/news.php").arg(port));
}

} // namespace

class NewsFeedTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void theNewsAddressIsTheWebHostsNewsPage();
    void onlyALoopbackHostCanTakeTheWebHostsPlace_data();
    void onlyALoopbackHostCanTakeTheWebHostsPlace();
    void trustedNewsIsInsertedAtTheCursorWithRulesAsUnderscores();
    void aFailedRequestLeavesOneFailureLineWithoutLineBreak_data();
    void aFailedRequestLeavesOneFailureLineWithoutLineBreak();

private:
    // Runs one GET through NewsFeed and shows its reply in console.
    void fetchInto(QTextConsole& console, const QUrl& url, const QSslConfiguration& tls);

    // Shared by the tests, which serve this certificate and, where the request should succeed,
    // also add it as a CA certificate.
    QSslCertificate certificate;
    QSslKey key;
};

void NewsFeedTest::initTestCase()
{
    // QSignalSpy can only record the argument of finished() if its type is known to the
    // meta-object system.
    qRegisterMetaType<QNetworkReply*>();
    QVERIFY(QSslSocket::supportsSsl());
    const TestCertificate made = TestCertificate::generate();
    QVERIFY2(made.isValid(), qPrintable(made.error));
    certificate = made.certificate;
    key = made.key;
}

void NewsFeedTest::fetchInto(QTextConsole& console, const QUrl& url, const QSslConfiguration& tls)
{
    QNetworkAccessManager manager;
    // finished() also comes for a failed request, so success and failure take the same path to
    // showReply().
    QSignalSpy finished(&manager, &QNetworkAccessManager::finished);
    // Declared after the manager, the reply is destroyed before it. Otherwise the manager would
    // delete its child reply first and the pointer would delete it again.
    std::unique_ptr<QNetworkReply> reply(manager.get(NewsFeed::request(url, tls)));
    QVERIFY(finished.wait(20000));
    NewsFeed::showReply(&console, reply.get());
}

void NewsFeedTest::theNewsAddressIsTheWebHostsNewsPage()
{
    const QUrl url = NewsFeed::address();
    QVERIFY(url.isValid());
    QCOMPARE(
        url.toString(),
        QStringLiteral("https://%1/content/news.php").arg(QString::fromUtf8(BuildConfig::webHost)));
}

void NewsFeedTest::onlyALoopbackHostCanTakeTheWebHostsPlace_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("expected"); // empty: the web host's page
    QTest::newRow("IPv4 with port")
        << QByteArray("127.0.0.1:1") << "https://127.0.0.1:1/content/news.php";
    QTest::newRow("IPv6 with port")
        << QByteArray("[::1]:8443") << "https://[::1]:8443/content/news.php";
    QTest::newRow("without port") << QByteArray("127.0.0.2")
                                  << "https://127.0.0.2/content/news.php";
    // An empty value must count like an unset one.
    QTest::newRow("empty") << QByteArray("") << QString();
    QTest::newRow("a name, even of this machine") << QByteArray("localhost:1") << QString();
    QTest::newRow("another machine") << QByteArray("10.0.0.1:1") << QString();
    // What stands before the @ in a URL is the user name, so the host here would be example.org. A
    // check of the beginning of the text alone would let it pass.
    QTest::newRow("loopback only as user name") << QByteArray("127.0.0.1@example.org") << QString();
    QTest::newRow("not an address") << QByteArray("[::1") << QString();
}

void NewsFeedTest::onlyALoopbackHostCanTakeTheWebHostsPlace()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, expected);
    if (expected.isEmpty())
        expected = QStringLiteral("https://%1/content/news.php").arg(BuildConfig::webHost);
    qputenv("VEXTO_NEWS_HOST", variable);
    const QUrl url = NewsFeed::address();
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave
    // the variable set for later tests.
    qunsetenv("VEXTO_NEWS_HOST");
    QCOMPARE(url.toString(), expected);
}

void NewsFeedTest::trustedNewsIsInsertedAtTheCursorWithRulesAsUnderscores()
{
    // The NUL byte is added as its own QByteArray because a plain literal would end there. The
    // paragraph behind it must not reach the console.
    const QByteArray body = "<p>Neues aus Eldrakar</p><hr><p>Größere Änderungen am Hafen</p>"
                            "<p>Ende</p>" +
                            QByteArray(1, '\0') + "<p>Abfall</p>";
    TlsHttpServer server(certificate, key, httpResponse("200 OK", body));
    QVERIFY(server.listen(QHostAddress::LocalHost));

    QTextConsole console;
    // 100 lines do not fit into this height, so the scroll bar has a range and position 0 differs
    // from the end.
    console.resize(300, 120);
    for (int i = 0; i < 100; ++i)
        console.append(QStringLiteral("Zeile %1").arg(i));
    console.moveCursor(QTextCursor::End);
    console.show();
    // The cursor stays at the end while the view is at the top; the last check can then tell
    // whether inserting the news scrolled the view.
    console.verticalScrollBar()->setValue(0);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(certificate);
    fetchInto(console, newsUrl(server.serverPort()), tls);

    const QString text = console.toPlainText();
    QVERIFY2(!text.contains(failureLine), qPrintable(text));
    QVERIFY(text.startsWith(QStringLiteral("Zeile 0\n")));
    // The first news paragraph continues the cursor's line, with no line break after "Zeile 99".
    // Appending would have started a new paragraph.
    QVERIFY(text.contains(QStringLiteral("Zeile 99Neues aus Eldrakar")));
    // Together with the next check this fixes the rule at exactly 66 underscores: 66 in a row are
    // found, 67 are not.
    QVERIFY(text.contains(QString(66, QLatin1Char('_'))));
    QVERIFY(!text.contains(QString(67, QLatin1Char('_'))));
    QVERIFY(!text.contains(QStringLiteral("<hr>")));
    QVERIFY(text.contains(QStringLiteral("Größere Änderungen am Hafen")));
    QVERIFY(text.endsWith(QStringLiteral("Ende")));
    QVERIFY(!text.contains(QStringLiteral("Abfall")));
    QCOMPARE(console.verticalScrollBar()->value(), 0);
}

void NewsFeedTest::aFailedRequestLeavesOneFailureLineWithoutLineBreak_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("untrusted certificate") << "untrusted";
    QTest::newRow("untrusted certificate, caller asks for no verification") << "verifyNone";
    QTest::newRow("connection refused") << "refused";
    QTest::newRow("HTTP 404") << "404";
}

void NewsFeedTest::aFailedRequestLeavesOneFailureLineWithoutLineBreak()
{
    QFETCH(QString, failure);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // With the certificate accepted, the handshake succeeds and the HTTP status is the only reason
    // left for the failure.
    if (failure == QLatin1String("404"))
        tls.addCaCertificate(certificate);
    // The request must fail although the configuration passed in would accept the certificate
    // without checking it.
    if (failure == QLatin1String("verifyNone"))
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // In the certificate rows the server offers proper news, so a connection that got through
    // would show "Neues" instead of the failure line.
    const QByteArray response = failure == QLatin1String("404")
                                    ? httpResponse("404 Not Found", "<p>weg</p>")
                                    : httpResponse("200 OK", "<p>Neues</p>");
    TlsHttpServer server(certificate, key, response);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = failure == QLatin1String("refused") ? unusedPort() : server.serverPort();

    QTextConsole console;
    console.setPlainText(QStringLiteral("Willkommen "));
    console.moveCursor(QTextCursor::End);
    fetchInto(console, newsUrl(port), tls);

    QCOMPARE(console.toPlainText(), QStringLiteral("Willkommen ") + failureLine);
    // Text inserted afterwards must stay on the same line. A line break at the end of the failure
    // line would make this 2 blocks instead of 1.
    console.textCursor().insertText(QStringLiteral(" weiter"));
    QCOMPARE(console.document()->blockCount(), 1);
}

QTEST_MAIN(NewsFeedTest)
#include "NewsFeedTest.moc"
