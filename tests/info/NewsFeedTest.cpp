/*
 * Tests how news is downloaded over TLS and shown in the console. A server inside the test process
 * sends prepared answers on loopback, NewsDownload reports a body or a failure, and NewsFeed
 * writes the news or the failure line into a QTextConsole, whose text, image sizes or pixels are
 * then checked. fetchInto() runs that whole path; tests that concern only the display call
 * showNews() directly. initTestCase() has to come first, because the servers use the certificate
 * and key that it stores.
 */
#include "info/NewsFeed.h"
#include "info/NewsDownload.h"

#include "BuildConfig.h"
#include "console/QTextConsole.h"

#include "TestCertificate.h"
#include "TrustedTls.h"
#include "WatchedPipe.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Tests tell refused news from shown news by this text, so it must match what the console receives
// to the letter. It has no line end.
const QString failureLine = QStringLiteral("<Vexto> News nicht erreichbar!");

// How the test server answers a request.
enum class Answer
{
    whole,   // head and body at once, then closes
    endless, // the head, then body bytes for as long as the client reads
    trickle, // the head, then one body byte every 100 ms, never done
    silence, // nothing at all
};

// Answers the first request on each connection over TLS as told; listens on loopback only
// and stops when destroyed. Counts the connections that the client closed.
class TlsHttpServer : public QTcpServer
{
public:
    // The head is sent as it stands. With Answer::whole a test may therefore pass a complete
    // response as head and leave the body empty.
    TlsHttpServer(const QSslCertificate& certificate, const QSslKey& key, QByteArray head,
                  QByteArray body = {}, Answer answer = Answer::whole)
        : certificate(certificate), key(key), head(std::move(head)), body(std::move(body)),
          answer(answer)
    {
    }

    int closedByClient = 0;

protected:
    // Overridden so that the connection gets a QSslSocket instead of the plain socket that
    // QTcpServer would make. The sockets are children of the server and end with it.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key have to be in place before startServerEncryption(), since the
        // handshake presents them.
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // The handlers run after this function has returned and capture by value, so what they
        // change lives behind shared pointers. The flag closing is shared with respond() and tells
        // which side ended the connection.
        auto received = std::make_shared<QByteArray>();
        auto closing = std::make_shared<bool>(false);
        connect(socket, &QSslSocket::readyRead, socket, [=] {
            received->append(socket->readAll());
            // A request head may arrive in several pieces, so they are collected until the blank
            // line that ends it. Emptying the buffer before the answer keeps later bytes from
            // matching the same request again.
            if (received->contains("\r\n\r\n")) {
                received->clear();
                respond(socket, closing);
            }
        });
        // While closing is still false the server has not hung up, so the client did. This
        // includes a client that leaves during the handshake.
        connect(socket, &QSslSocket::disconnected, this, [=] {
            if (!*closing) {
                ++closedByClient;
            }
            socket->deleteLater();
        });
        socket->startServerEncryption();
    }

private:
    void respond(QSslSocket* socket, const std::shared_ptr<bool>& closing)
    {
        // The timer is a child of the socket, so it stops when the socket is deleted and cannot
        // write to one that is gone.
        auto* pace = new QTimer(socket);
        switch (answer) {
        case Answer::whole:
            socket->write(head + body);
            *closing = true;
            // The flag is set before this call because disconnected may be emitted from within it,
            // and the close would then be counted as the client's. Qt sends the bytes still
            // waiting before it closes the connection.
            socket->disconnectFromHost();
            return;
        case Answer::endless:
            socket->write(head);
            connect(pace, &QTimer::timeout, socket, [socket] {
                // Keeps the queue below 320 KiB: 64 KiB are added only while less than 256 KiB
                // wait. Without this check a client that reads slowly, or has stopped reading,
                // would let the test's own memory grow every 5 ms.
                if (socket->bytesToWrite() < 256 * 1024) {
                    socket->write(QByteArray(64 * 1024, 'x'));
                }
            });
            pace->start(5);
            return;
        case Answer::trickle:
            socket->write(head);
            // Data keeps arriving, so a limit on idle time would not end this answer; a limit on
            // the whole time does.
            connect(pace, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            pace->start(100);
            return;
        case Answer::silence:
            return;
        }
    }

    QSslCertificate certificate;
    QSslKey key;
    QByteArray head;
    QByteArray body;
    Answer answer;
};

// The status is put in unchecked, so a caller can append header lines to it, as the redirect rows
// do with Location. Every line in extraHeaders has to bring its own "\r\n". Without a
// Content-Length or chunked encoding, the body ends where the connection closes.
QByteArray httpHead(const QByteArray& status, const QByteArray& extraHeaders = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" + extraHeaders +
           "Connection: close\r\n\r\n";
}

QByteArray httpResponse(const QByteArray& status, const QByteArray& body)
{
    // The length is counted in bytes, as HTTP wants it, so umlauts in UTF-8 count as two.
    return httpHead(status, "Content-Length: " + QByteArray::number(body.size()) + "\r\n") + body;
}

// A port on loopback on which nobody listens.
quint16 unusedPort()
{
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one. The probe closes when the
    // function returns, so a connection to that port is refused.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QUrl newsUrl(quint16 port)
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1/content/news.php").arg(port));
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A single colour compresses very well, so an image can have many pixels in few bytes. Tests of
// the pixel bounds rely on this to stay clear of the bound on bytes.
QImage filledImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Noise does not compress: its PNG is about as large as its pixels.
QImage noiseImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    // The fixed seed gives the same image on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        // ARGB32 stores a pixel in 32 bits, so a scan line can be filled as quint32 values. A side
        // of 300 makes 360,000 bytes of pixels, a side of 60 makes 14,400.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            line[x] = random.generate();
        }
    }
    return image;
}

QString dataUrl(const QByteArray& mimeType, const QByteArray& bytes)
{
    return QStringLiteral("data:") + QString::fromLatin1(mimeType) + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

// The sizes the console reserves for the images in its document, in document order.
QList<QSize> imageSizes(QTextConsole& console)
{
    QTextDocument* document = console.document();
    // The layout asks this handler how much room an image takes, so the sizes include the effect
    // of width and height attributes and of placeholders, not just the size of the picture.
    QTextObjectInterface* handler =
        document->documentLayout()->handlerForObject(QTextFormat::ImageObject);
    QList<QSize> sizes;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of characters with one format. Two equal images side by side would
        // share a fragment and give a single size, so images in a test should differ in source or
        // in given size.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat()) {
                sizes << handler
                             ->intrinsicSize(document, fragment.position(), fragment.charFormat())
                             .toSize();
            }
        }
    }
    return sizes;
}

} // namespace

// Lets an Answer travel in a QVariant, which addColumn and QFETCH need. It has to stand outside
// the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Answer)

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
    void aBodyUpToTheCapIsNewsAndOneByteMoreIsNot();
    void anAnswerThatNeverEndsIsCutOff_data();
    void anAnswerThatNeverEndsIsCutOff();
    void newsImagesShowOnlyWhatTheyEmbed_data();
    void newsImagesShowOnlyWhatTheyEmbed();
    void embeddedImagesShareOneBudgetOfPixels();
    void anImageWithOneSideGivenKeepsWithinTheBoundPerSide();
    void styleSheetsAndBackgroundsOfTheNewsOpenNothing();
    void onlyNewsTheConsoleLaysOutQuicklyIsShown_data();
    void onlyNewsTheConsoleLaysOutQuicklyIsShown();
    void afterHostileNewsTheConsoleShowsItsLinesAndGameText_data();
    void afterHostileNewsTheConsoleShowsItsLinesAndGameText();

private:
    // Counters instead of a flag, so that a second report or a report of both kinds fails the
    // comparison with 1 and 0.
    struct Outcome
    {
        int received = 0;
        int failed = 0;
    };
    // Runs one GET through a NewsDownload and shows what came of it in console.
    Outcome fetchInto(QTextConsole& console, const QUrl& url, const QSslConfiguration& tls,
                      const NewsLimits& limits = NewsLimits());

    // Made once per run and copied into every server, and handed to configurationTrusting() where
    // the client is to accept the server.
    QSslCertificate certificate;
    QSslKey key;
};

void NewsFeedTest::initTestCase()
{
    // A failed check in this slot makes Qt Test skip the other tests, so a machine without TLS
    // reports one clear cause instead of many failed downloads.
    QVERIFY(QSslSocket::supportsSsl());
    const TestCertificate made = TestCertificate::generate();
    QVERIFY2(made.isValid(), qPrintable(made.error));
    certificate = made.certificate;
    key = made.key;
}

// Returns only when the download has reported, or the wait has run out, and the console has
// finished inserting. Callers can therefore check the text at once. The slots run inside the waits
// below, which is why they may write to the local outcome by reference.
NewsFeedTest::Outcome NewsFeedTest::fetchInto(QTextConsole& console, const QUrl& url,
                                              const QSslConfiguration& tls,
                                              const NewsLimits& limits)
{
    // Lives until this function returns, so the reply can do its work during the waits below.
    QNetworkAccessManager manager;
    auto* download = new NewsDownload(manager.get(NewsFeed::request(url, tls)), limits);
    Outcome outcome;
    connect(download, &NewsDownload::received, &console, [&](const QByteArray& body) {
        ++outcome.received;
        NewsFeed::showNews(&console, body);
    });
    connect(download, &NewsDownload::failed, &console, [&] {
        ++outcome.failed;
        NewsFeed::showFailure(&console);
    });
    // QVERIFY returns without a value and so cannot stand in a function that returns an Outcome.
    // After 20 seconds there is just a warning, both counts stay 0, and the caller's comparison
    // fails.
    if (!QTest::qWaitFor([&] { return outcome.received + outcome.failed > 0; }, 20000)) {
        qWarning("the news download told nothing");
    }
    // Whatever the reply still does after the outcome must not tell a second one.
    QTest::qWait(50);
    // Large news goes in in slices.
    if (!QTest::qWaitFor([&] { return !console.insertingHtml(); }, 20000)) {
        qWarning("the news was not all inserted");
    }
    return outcome;
}

void NewsFeedTest::theNewsAddressIsTheWebHostsNewsPage()
{
    // Expects VEXTO_NEWS_HOST to be unset where the test runs, since address() lets that variable
    // replace the host.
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
    QTest::newRow("empty") << QByteArray("") << QString();
    QTest::newRow("a name, even of this machine") << QByteArray("localhost:1") << QString();
    QTest::newRow("another machine") << QByteArray("10.0.0.1:1") << QString();
    // Before the @ stands the user name; the host of this address would be example.org.
    QTest::newRow("loopback only as user name") << QByteArray("127.0.0.1@example.org") << QString();
    QTest::newRow("not an address") << QByteArray("[::1") << QString();
}

void NewsFeedTest::onlyALoopbackHostCanTakeTheWebHostsPlace()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, expected);
    // An empty cell stands for the usual page, which is put together here from the configured
    // host.
    if (expected.isEmpty()) {
        expected = QStringLiteral("https://%1/content/news.php").arg(BuildConfig::webHost);
    }
    qputenv("VEXTO_NEWS_HOST", variable);
    const QUrl url = NewsFeed::address();
    // Unset before the comparison: QCOMPARE leaves the function when it fails, and the variable
    // would then still be set for the following rows and tests.
    qunsetenv("VEXTO_NEWS_HOST");
    QCOMPARE(url.toString(), expected);
}

void NewsFeedTest::trustedNewsIsInsertedAtTheCursorWithRulesAsUnderscores()
{
    // The zero byte is added as a QByteArray because a string literal would end at it. "Abfall"
    // comes after it and must not show, although the Content-Length covers it.
    const QByteArray body = "<p>Neues aus Eldrakar</p><hr><p>Größere Änderungen am Hafen</p>"
                            "<p>Ende</p>" +
                            QByteArray(1, '\0') + "<p>Abfall</p>";
    // The encoding the request asks for may be named.
    TlsHttpServer server(certificate, key,
                         httpHead("200 OK", "Content-Encoding: Identity\r\nContent-Length: " +
                                                QByteArray::number(body.size()) + "\r\n") +
                             body);
    QVERIFY(server.listen(QHostAddress::LocalHost));

    QTextConsole console;
    // A hundred lines do not fit into 120 pixels, so there is something to scroll.
    console.resize(300, 120);
    for (int i = 0; i < 100; ++i) {
        console.append(QStringLiteral("Zeile %1").arg(i));
    }
    console.moveCursor(QTextCursor::End);
    console.show();
    // Comes after moveCursor(), which scrolls to the end. From the top of the text the last check
    // can tell whether inserting at the cursor moved the reader's view.
    console.verticalScrollBar()->setValue(0);

    const Outcome outcome =
        fetchInto(console, newsUrl(server.serverPort()), configurationTrusting(certificate));

    QCOMPARE(outcome.received, 1);
    QCOMPARE(outcome.failed, 0);
    const QString text = console.toPlainText();
    QVERIFY(text.startsWith(QStringLiteral("Zeile 0\n")));
    // The last line, which no line end closed, goes on below the news.
    QVERIFY(text.contains(QStringLiteral("Zeile 98\nNeues aus Eldrakar")));
    QVERIFY(text.endsWith(QStringLiteral("\nZeile 99")));
    // Found at 66 and not at 67, so the rule is exactly 66 underscores long.
    QVERIFY(text.contains(QString(66, QLatin1Char('_'))));
    QVERIFY(!text.contains(QString(67, QLatin1Char('_'))));
    QVERIFY(!text.contains(QStringLiteral("<hr>")));
    QVERIFY(text.contains(QStringLiteral("Größere Änderungen am Hafen")));
    QVERIFY(text.contains(QStringLiteral("Ende\nZeile 99")));
    QVERIFY(!text.contains(QStringLiteral("Abfall")));
    QCOMPARE(console.verticalScrollBar()->value(), 0);
}

void NewsFeedTest::aFailedRequestLeavesOneFailureLineWithoutLineBreak_data()
{
    // The first column chooses how the client connects. "trusted" accepts the server's
    // certificate, "untrusted" keeps the default settings, "verifyNone" asks to skip the check,
    // and "refused" goes to a port where nobody listens. The first three rows carry good news, so
    // there the connection alone has to cause the failure.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QByteArray>("response");
    const QByteArray news = httpResponse("200 OK", "<p>Neues</p>");
    QTest::newRow("untrusted certificate") << "untrusted" << news;
    QTest::newRow("untrusted certificate, caller asks for no verification") << "verifyNone" << news;
    QTest::newRow("connection refused") << "refused" << news;
    QTest::newRow("HTTP 404") << "trusted" << httpResponse("404 Not Found", "<p>weg</p>");
    QTest::newRow("HTTP 500") << "trusted" << httpResponse("500 Internal Server Error", "<p>x</p>");
    // The status text brings the Location line along. Neither the body of a redirect nor a page
    // behind it may count as news.
    QTest::newRow("HTTP 301 with a body")
        << "trusted"
        << httpResponse("301 Moved Permanently\r\nLocation: https://127.0.0.1:1/news",
                        "<p>Umgezogen</p>");
    QTest::newRow("HTTP 302 to a page of the same server")
        << "trusted"
        << httpResponse("302 Found\r\nLocation: /content/news.php", "<p>Umgezogen</p>");
    // The server closes after this interim answer, so the final one does not arrive.
    QTest::newRow("HTTP 100 that never goes on")
        << "trusted" << QByteArray("HTTP/1.1 100 Continue\r\n\r\n");
    QTest::newRow("no HTTP at all") << "trusted" << QByteArray("<p>Neues</p>");
    // Sent although the request asks for the body as it is: the bytes of gzip for "<p>Neues</p>".
    const QByteArray gzipped =
        QByteArray::fromHex("1f8b0800000000000203b329b0f34b2d4d2db6d12fb003003bf21c530c000000");
    QTest::newRow("gzip body") << "trusted"
                               << httpHead("200 OK", "Content-Encoding: gzip\r\nContent-Length: " +
                                                         QByteArray::number(gzipped.size()) +
                                                         "\r\n") +
                                      gzipped;
    // A gzip header without optional fields is 10 bytes long; mid(10) leaves it out so that the
    // body begins with the deflate data. The capital D checks that the encoding is recognised in
    // any case.
    QTest::newRow("deflate body, no length")
        << "trusted" << httpHead("200 OK", "Content-Encoding: Deflate\r\n") + gzipped.mid(10);
    // The head announces 1,048,577 bytes, but only the 12 of "<p>Neues</p>" follow before the
    // connection closes.
    QTest::newRow("length past the cap, body cut short")
        << "trusted"
        << httpHead("200 OK", "Content-Length: " + QByteArray::number(1024 * 1024 + 1) + "\r\n") +
               "<p>Neues</p>";
}

void NewsFeedTest::aFailedRequestLeavesOneFailureLineWithoutLineBreak()
{
    QFETCH(QString, failure);
    QFETCH(QByteArray, response);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (failure == QLatin1String("trusted")) {
        tls = configurationTrusting(certificate);
    }
    // The trust settings stay at their defaults here, so the row fails as expected only if the
    // request verifies the server in spite of this mode.
    if (failure == QLatin1String("verifyNone")) {
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    TlsHttpServer server(certificate, key, response);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // The server listens in the "refused" row as well; only the address points elsewhere.
    const quint16 port = failure == QLatin1String("refused") ? unusedPort() : server.serverPort();

    QTextConsole console;
    // The line is left open so that the failure has to continue it and not begin a new one.
    console.setPlainText(QStringLiteral("Willkommen "));
    console.moveCursor(QTextCursor::End);
    const Outcome outcome = fetchInto(console, newsUrl(port), tls);

    QCOMPARE(outcome.received, 0);
    QCOMPARE(outcome.failed, 1);
    QCOMPARE(console.toPlainText(), QStringLiteral("Willkommen ") + failureLine);
    console.textCursor().insertText(QStringLiteral(" weiter"));
    // Each line end in the document starts a new block, so one block means that the later text
    // went on in the same line.
    QCOMPARE(console.document()->blockCount(), 1);
}

void NewsFeedTest::aBodyUpToTheCapIsNewsAndOneByteMoreIsNot()
{
    NewsLimits limits;
    limits.maxBytes = 1000;
    for (const int extra : {0, 1}) {
        // Without a length in the head, only counting the body finds it too long.
        const QByteArray body = "<p>" + QByteArray(1000 - 7 + extra, 'n') + "</p>";
        TlsHttpServer server(certificate, key, httpHead("200 OK") + body);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTextConsole console;
        const Outcome outcome = fetchInto(console, newsUrl(server.serverPort()),
                                          configurationTrusting(certificate), limits);
        // extra is also the expected number of failures: at 0 there is one body received, at 1
        // there is none.
        QCOMPARE(outcome.received, 1 - extra);
        QCOMPARE(outcome.failed, extra);
        // Shown news ends with a line end after its paragraph; the failure line does not.
        QCOMPARE(console.toPlainText(),
                 extra ? failureLine : QString(1000 - 7, QLatin1Char('n')) + QLatin1Char('\n'));
    }
}

void NewsFeedTest::anAnswerThatNeverEndsIsCutOff_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("endless body") << Answer::endless << httpHead("200 OK");
    // The chunk announces 0xfffffff, that is 268,435,455 bytes, so the bytes that the server adds
    // stay valid data of one chunk that does not end during the test.
    QTest::newRow("endless chunked body")
        << Answer::endless << httpHead("200 OK", "Transfer-Encoding: chunked\r\n") + "fffffff\r\n";
    QTest::newRow("body that trickles") << Answer::trickle << httpHead("200 OK");
    // The head is empty because the silent server does not send it.
    QTest::newRow("no answer") << Answer::silence << QByteArray();
}

void NewsFeedTest::anAnswerThatNeverEndsIsCutOff()
{
    QFETCH(Answer, answer);
    QFETCH(QByteArray, head);
    TlsHttpServer server(certificate, key, head, {}, answer);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // The slow answers have to end by time. At one byte every 100 ms about 15 bytes arrive within
    // 1500 ms, far too few for a cap on the body to end them.
    NewsLimits limits;
    // Far beyond the wait for an outcome: only the cap ends an endless body in time.
    limits.timeLimit = answer == Answer::endless ? 60s : 1500ms;
    QTextConsole console;
    const Outcome outcome = fetchInto(console, newsUrl(server.serverPort()),
                                      configurationTrusting(certificate), limits);

    QCOMPARE(outcome.received, 0);
    QCOMPARE(outcome.failed, 1);
    QCOMPARE(console.toPlainText(), failureLine);
    // The client hangs up; the server stops sending.
    QTRY_COMPARE(server.closedByClient, 1);
}

void NewsFeedTest::newsImagesShowOnlyWhatTheyEmbed_data()
{
    // PIPE and FILE are marks that the test replaces with real paths, since its temporary folder
    // does not exist yet when the rows are made.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("size");
    // A blocked image takes 16 by 16 pixels. The embedded pictures that should show have other
    // sizes, so the size alone tells the two apart.
    const QSize placeholder(16, 16);
    QTest::newRow("endless device") << "/dev/zero" << placeholder;
    QTest::newRow("named pipe") << "PIPE" << placeholder;
    QTest::newRow("local file") << "FILE" << placeholder;
    QTest::newRow("local file as URL") << "file://FILE" << placeholder;
    QTest::newRow("file beside the working folder") << "picture.png" << placeholder;
    QTest::newRow("web address") << "https://127.0.0.1:1/bild.png" << placeholder;
    QTest::newRow("embedded PNG") << dataUrl("image/png", pngBytes(filledImage(37, 23)))
                                  << QSize(37, 23);
    // Media type and encoding name are matched in any case, so this one shows like the row before.
    QTest::newRow("embedded PNG, media type in capitals")
        << dataUrl("IMAGE/PNG", pngBytes(filledImage(37, 23))).replace("base64", "BASE64")
        << QSize(37, 23);
    QTest::newRow("embedded PNG past the size cap")
        << dataUrl("image/png", pngBytes(noiseImage(300))) << placeholder;
    // At one bit per pixel, 25 million equal pixels compress to a small PNG. The row therefore
    // passes a check of the bytes and has to be caught by the size in pixels.
    QImage huge(5000, 5000, QImage::Format_Mono);
    huge.fill(0);
    QTest::newRow("small PNG of too many pixels")
        << dataUrl("image/png", pngBytes(huge)) << placeholder;
    // The SVG asks for 37 by 23 pixels and would take that room if it were drawn; the placeholder
    // shows that it was not.
    QTest::newRow("embedded SVG that names a file")
        << "data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' "
           "xmlns:xlink='http://www.w3.org/1999/xlink' width='37' height='23'>"
           "<image xlink:href='FILE' width='37' height='23'/></svg>"
        << placeholder;
    QTest::newRow("embedded garbage") << dataUrl("image/png", "kein Bild") << placeholder;
    // 2048 pixels is the most allowed per side. This row and the next two stand on either side of
    // that bound, in width and in height.
    QTest::newRow("embedded PNG 2048 pixels wide")
        << dataUrl("image/png", pngBytes(filledImage(2048, 10))) << QSize(2048, 10);
    QTest::newRow("embedded PNG 2049 pixels wide")
        << dataUrl("image/png", pngBytes(filledImage(2049, 10))) << placeholder;
    QTest::newRow("embedded PNG 2049 pixels high")
        << dataUrl("image/png", pngBytes(filledImage(1, 2049))) << placeholder;
}

// An image the news names is never read from the machine, whatever it is: the console shows
// the placeholder in its place. Only images embedded in the news itself show.
void NewsFeedTest::newsImagesShowOnlyWhatTheyEmbed()
{
    QFETCH(QString, source);
    QFETCH(QSize, size);
    // Declared before the pipe that lies in it, so the pipe is destroyed first and the folder
    // after it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("bild.png"));
    const QByteArray picture = pngBytes(filledImage(37, 23));
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly) && written.write(picture) == picture.size());
    // Closing writes out what is still buffered; the copy below reads the file from disk.
    written.close();
    // QFile::copy() does not overwrite. A run that stopped at a failed check leaves its copy
    // behind, and this one would then fail as well.
    QFile::remove(QStringLiteral("picture.png"));
    QVERIFY(QFile::copy(file, QStringLiteral("picture.png")));
    const WatchedPipe pipe(folder.path(), pngBytes(filledImage(37, 23)));
    QVERIFY(pipe.isMade());
    source.replace(QLatin1String("PIPE"), pipe.path()).replace(QLatin1String("FILE"), file);

    QTextConsole console;
    console.resize(400, 300);
    console.show();
    NewsFeed::showNews(&console, "<p>Bild: <img src=\"" + source.toUtf8() + "\"> Ende</p>");
    QTRY_VERIFY(!console.insertingHtml());
    // Makes the console paint, so that whatever it loads only when painting has been loaded before
    // the checks.
    console.grab();

    QCOMPARE(imageSizes(console), QList<QSize>{size});
    // Nor was anything read for it: bytes read from a device that never ends are no picture
    // either, and would show as the placeholder too.
    const QVariant resource =
        console.document()->resource(QTextDocument::ImageResource, QUrl(source));
    QVERIFY(resource.userType() != QMetaType::QByteArray || resource.toByteArray().isEmpty());
    QVERIFY(console.toPlainText().endsWith(QStringLiteral(" Ende\n")));
    QVERIFY(!pipe.wasOpened());
    QFile::remove(QStringLiteral("picture.png"));
}

// Each image is small enough, together they would hold the console's memory.
void NewsFeedTest::embeddedImagesShareOneBudgetOfPixels()
{
    QByteArray html = "<p>";
    // The colours differ so that the three data URLs differ too; one picture used three times
    // might be stored and counted just once.
    for (const Qt::GlobalColor color : {Qt::red, Qt::green, Qt::blue}) {
        QImage image(2048, 2048, QImage::Format_RGB32);
        image.fill(color);
        html += "<img src=\"" + dataUrl("image/png", pngBytes(image)).toLatin1() + "\">";
    }
    QTextConsole console;
    console.resize(400, 300);
    console.show();
    NewsFeed::showNews(&console, html + "</p>");
    QTRY_VERIFY(!console.insertingHtml());
    console.grab();

    // An image has 2048 * 2048 = 4,194,304 pixels. Two of them, 8,388,608 pixels, fit the budget;
    // the third, which would make 12,582,912, becomes the placeholder.
    QCOMPARE(imageSizes(console), (QList<QSize>{{2048, 2048}, {2048, 2048}, {16, 16}}));
}

// The side the news leaves out follows the image's proportions, but not past the bound.
void NewsFeedTest::anImageWithOneSideGivenKeepsWithinTheBoundPerSide()
{
    const QByteArray narrow = dataUrl("image/png", pngBytes(filledImage(1, 2000))).toLatin1();
    const QByteArray flat = dataUrl("image/png", pngBytes(filledImage(2000, 1))).toLatin1();
    QTextConsole console;
    console.resize(400, 300);
    console.show();
    NewsFeed::showNews(&console, "<p><img src=\"" + narrow + "\" width=2048><img src=\"" + flat +
                                     "\" height=\"2000\"><img src=\"" + flat + "\" height=1></p>");
    QTRY_VERIFY(!console.insertingHtml());
    console.grab();

    // Width 2048 on a 1 by 2000 image asks for a height of 4,096,000. The height stops at 2048,
    // and the width shrinks with it to 1. The flat image at height 2000 is the same case turned
    // round, and at height 1 it keeps its own size.
    QCOMPARE(imageSizes(console), (QList<QSize>{{1, 2048}, {2048, 1}, {2000, 1}}));
}

void NewsFeedTest::styleSheetsAndBackgroundsOfTheNewsOpenNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const WatchedPipe pipe(folder.path(), pngBytes(filledImage(37, 23)));
    QVERIFY(pipe.isMade());
    const QString path = pipe.path();
    // Names the pipe in five places from which a page can load something: a linked style sheet, an
    // import, the backgrounds of body and table, and the background in a cell's style.
    const QByteArray html = "<html><head><link rel=\"stylesheet\" href=\"" + path.toUtf8() +
                            "\"><style>@import url(\"" + path.toUtf8() +
                            "\");</style></head><body background=\"" + path.toUtf8() +
                            "\"><table background=\"" + path.toUtf8() +
                            "\"><tr><td style=\"background-image: url('" + path.toUtf8() +
                            "')\">Zelle</td></tr></table><p>Ende</p></body></html>";

    QTextConsole console;
    console.resize(400, 300);
    console.show();
    NewsFeed::showNews(&console, html);
    QTRY_VERIFY(!console.insertingHtml());
    console.grab();

    // Makes sure that the news was shown. Refused news would leave the pipe unopened as well and
    // prove nothing.
    QVERIFY(console.toPlainText().contains(QStringLiteral("Zelle")));
    QVERIFY(!pipe.wasOpened());
}

// Puts an "x" inside depth elements: "<b>", "</b>" and 2 give "<b><b>x</b></b>". An empty close
// leaves all of them open.
QByteArray nested(const QByteArray& open, const QByteArray& close, int depth)
{
    return open.repeated(depth) + "x" + close.repeated(depth);
}

// Many rows come in pairs, the last value that is still shown and the first that is refused.
// Whoever moves a bound has to move both rows of its pair.
void NewsFeedTest::onlyNewsTheConsoleLaysOutQuicklyIsShown_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("shown");
    const QByteArray w(2000, 'w');
    QTest::newRow("256 elements deep") << nested("<div>", "</div>", 256) << true;
    QTest::newRow("257 elements deep") << nested("<div>", "</div>", 257) << false;
    QTest::newRow("257 deep in capitals") << nested("<DIV>", "</DIV>", 257) << false;
    // </span> does not match the open div, so it must not lower the depth, which still reaches
    // 257.
    QTest::newRow("end tags that close nothing") << nested("<div></span>", "", 257) << false;
    // A new list item ends the one before it. Counting these 600 unclosed tags as nested would
    // pass the bound of 256 and refuse harmless news.
    QTest::newRow("paragraphs and list items left open")
        << "<ul>" + QByteArray("<li><p>Punkt").repeated(300) + "</ul>" << true;
    QTest::newRow("word of 2000 letters") << "<p>Ein " + w + " Wort</p>" << true;
    QTest::newRow("word of 2001 letters") << "<p>Ein " + w + "w Wort</p>" << false;
    // Bold does not interrupt a word, so 1000 and 1001 letters add up to 2001.
    QTest::newRow("word of 2001 letters, half of it bold")
        << "<p>" + w.left(1000) + "<b>" + w.left(1001) + "</b></p>" << false;
    // These are 4000 bytes in UTF-8, so the bound has to count characters, not bytes.
    QTest::newRow("2000 umlauts") << QString(2000, QChar(0xe4)).toUtf8() << true;
    // An angle bracket followed by a space starts no tag. If it were taken for one, the long word
    // behind it would go uncounted.
    QTest::newRow("2001 letters after a lone angle bracket") << "1 < " + w + "w" << false;
    QTest::newRow("table of 1000 cells without a space")
        << "<table><tr>" + QByteArray("<td>12</td>").repeated(1000) + "</tr></table>" << true;
    // No single table is large. The cells are counted over the whole news, 500 * 2 + 1 = 1001,
    // with th and capitals included.
    QTest::newRow("tables of 1001 cells")
        << QByteArray("<table><tr><TD>1</td><th>2</th></tr></table>").repeated(500) +
               "<table><tr><td>3</td></tr></table>"
        << false;
    QTest::newRow("3 tables in each other")
        << nested("<table><tr><td>", "</td></tr></table>", 3) << true;
    QTest::newRow("4 tables in each other")
        << nested("<table><tr><td>", "</td></tr></table>", 4) << false;
    QTest::newRow("20 one-cell tables in each other, left open")
        << QByteArray("<table><tr><td>").repeated(20) << false;
    // List items are added up over all lists, with or without an end tag: 250 + 250 = 500, the
    // most allowed.
    QTest::newRow("lists of 500 items")
        << "<ol>" + QByteArray("<li>Punkt").repeated(250) + "</ol><ul>" +
               QByteArray("<li>Punkt</li>").repeated(250) + "</ul>"
        << true;
    QTest::newRow("20000 list items")
        << "<ul>" + QByteArray("<li>x").repeated(20000) + "</ul>" << false;
    QTest::newRow("501 list items in capitals")
        << "<UL>" + QByteArray("<LI>x").repeated(501) + "</UL>" << false;
    QTest::newRow("a cell spanning 64 columns and 10 rows")
        << QByteArray("<table><tr><td colspan=\"64\" ROWSPAN=10>breit</td></tr></table>") << true;
    QTest::newRow("1000 rows with colspan=1000")
        << "<table>" + QByteArray("<tr><td colspan=1000>x</td></tr>").repeated(1000) + "</table>"
        << false;
    QTest::newRow("a rowspan of 65")
        << QByteArray("<table><tr><td rowspan='65'>x</td></tr></table>") << false;
    // 501 cells are few enough, but a cell counts with its span: 501 * 2 = 1002, past the 1000
    // allowed.
    QTest::newRow("501 cells spanning 2 columns")
        << "<table><tr>" + QByteArray("<td colspan=2>x</td>").repeated(501) + "</tr></table>"
        << false;
    QTest::newRow("margins and sizes up to 10000")
        << QByteArray("<p style=\"margin-top:10000px; color:#123456; font-size:1.5em\">x</p>"
                      "<table width=\"10000\" cellpadding=3><tr><td>y</td></tr></table>")
        << true;
    QTest::newRow("margin-top:3000000000px")
        << QByteArray("<p style=\"margin-top:3000000000px\">weg</p>") << false;
    QTest::newRow("a margin in a style sheet, written with an exponent")
        << QByteArray("<style>p { margin-bottom: 3e9px }</style><p>weg</p>") << false;
    QTest::newRow("a table 99999 pixels wide")
        << QByteArray("<table width=99999><tr><td>x</td></tr></table>") << false;
    // A comment is not laid out, so the width named in it must not count.
    QTest::newRow("a comment that names a width")
        << QByteArray("<!-- width=99999 --><p>x</p>") << true;
    // Values as the engine reads them: after character references, and as its number reading
    // takes them.
    QTest::newRow("30 margins written with a decimal reference")
        << QByteArray("<p style=\"margin-top:1&#48;0000000px\">weg</p>").repeated(30) << false;
    QTest::newRow("a margin written with a hexadecimal reference")
        << QByteArray("<p style=\"margin-top:1&#X30;0000000px\">weg</p>") << false;
    QTest::newRow("a reference with leading zeros")
        << QByteArray("<p style=\"margin-top:1&#0000048;0000000px\">weg</p>") << false;
    // Without its semicolon the reference stays plain text, and no large number comes of it.
    QTest::newRow("a reference that is none: no semicolon near")
        << QByteArray("<p style=\"margin-top:1&#48 0000000px\">x</p>") << true;
    // &#57; is the digit 9, so the width is 99999.
    QTest::newRow("a width written with references")
        << QByteArray("<table width=\"&#57;&#57;&#57;&#57;&#57;\"><tr><td>x</td></tr></table>")
        << false;
    QTest::newRow("a reference in a style sheet")
        << QByteArray("<style>p { margin-top: 9&#57;999999px }</style><p>weg</p>") << false;
    // The margin becomes 10px and the colour #123456. The title adds a zero character and a code
    // past Unicode's last, 0x10FFFF; neither may refuse the news or upset the check.
    QTest::newRow("references that make nothing large")
        << QByteArray("<p style=\"margin-top:1&#48;px; color:&#35;123456\" title=\"&amp;&nbsp;"
                      "&eacute;&#0;&#x110000;\">x &amp; y</p>")
        << true;
    // Qt's conversion to a floating-point number accepts "inf", so a check that looks for digits
    // only would let it pass.
    QTest::newRow("a cell padding of infinity")
        << QByteArray("<table cellpadding=\"inf\"><tr><td>x</td></tr></table>") << false;
    QTest::newRow("a cell spacing of 101")
        << QByteArray("<table cellspacing=101><tr><td>x</td></tr></table>") << false;
    QTest::newRow("cell padding, spacing and border of 100")
        << QByteArray("<table cellpadding=100 cellspacing=\"100\" border=100><tr><td "
                      "style=\"padding: 100px\">x</td></tr></table>")
        << true;
    QTest::newRow("a padding of 9000 pixels")
        << QByteArray("<table><tr><td style=\"padding-top:9000px\">x</td></tr></table>") << false;
    QTest::newRow("fonts of 100 pixels, 100 points, 8 ems and 800 per cent")
        << QByteArray("<p style=\"font-size:100px\">a</p><p style=\"font-size: 100pt\">b</p>"
                      "<p style=\"font-size:8em\">c</p><p style=\"font-size:800%\">d</p>")
        << true;
    QTest::newRow("a font of 101 pixels")
        << QByteArray("<p style=\"font-size:101px\">gross</p>") << false;
    QTest::newRow("a font of 9 ems") << QByteArray("<p style=\"font-size:9em\">gross</p>") << false;
    QTest::newRow("a font of 9000 points in a style sheet")
        << QByteArray("<style>h1 { font-size: 9000pt }</style><h1>gross</h1>") << false;
    // The embedded picture is just 2 by 2 pixels, so in these rows the size at which it is to be
    // drawn decides.
    const QByteArray tiny = dataUrl("image/png", pngBytes(filledImage(2, 2))).toLatin1();
    QTest::newRow("a small image drawn 2048 pixels square")
        << "<p><img src=\"" + tiny + "\" width=2048 height=\"2048\"></p>" << true;
    QTest::newRow("a small image drawn 9999 pixels square")
        << "<p><img src=\"" + tiny + "\" width=9999 height=9999></p>" << false;
    QTest::newRow("a small image drawn 2049 pixels wide")
        << "<p><img src=\"" + tiny + "\" width=\"2049\" height=10></p>" << false;
    QTest::newRow("a small image drawn large by its style")
        << "<p><img src=\"" + tiny + "\" style=\"width: 9999px; height: 10px\"></p>" << false;
    // wbr allows a line break but does not end the word, so both halves count together; br in a
    // later row does end it.
    QTest::newRow("a word of 2001 letters split by wbr")
        << "<p>" + w.left(1000) + "<wbr>" + w.left(1001) + "</p>" << false;
    QTest::newRow("a word of 2001 letters split by an element the engine does not know")
        << "<p>" + w.left(1000) + "<teil>" + w.left(1001) + "</teil></p>" << false;
    QTest::newRow("words of 2000 letters split by a line break")
        << "<p>" + w + "<br>" + w + "</p>" << true;
    // The 5000 letters of the style sheet and the long base64 text in the attribute are not words
    // on the page. The capital end tag must still close the style element.
    QTest::newRow("style sheet and embedded image")
        << "<style>p{color:" + QByteArray(5000, 'r') + "}</STYLE><p>Bild <img src=\"" +
               dataUrl("image/png", pngBytes(noiseImage(60))).toLatin1() + "\"></p>"
        << true;
}

// Deep nesting and long words take the rich-text engine minutes at this size; such news is
// the failure, not a frozen window.
void NewsFeedTest::onlyNewsTheConsoleLaysOutQuicklyIsShown()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, shown);
    QTextConsole console;
    NewsFeed::showNews(&console, html);
    QTRY_VERIFY(!console.insertingHtml());
    // Works in both directions: refused news leaves exactly the failure line, shown news leaves
    // something else. The next check rules out that this something is an empty console.
    QCOMPARE(console.toPlainText() == failureLine, !shown);
    QVERIFY(!console.toPlainText().isEmpty());
}

void NewsFeedTest::afterHostileNewsTheConsoleShowsItsLinesAndGameText_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("shown");
    const QByteArray tiny = dataUrl("image/png", pngBytes(filledImage(2, 2))).toLatin1();
    QTest::newRow("30 margins written with character references")
        << QByteArray("<p style=\"margin-top:1&#48;0000000px\">weg</p>").repeated(30) << false;
    QTest::newRow("margins in hexadecimal references, in a style sheet")
        << QByteArray("<style>p { margin-bottom: 1&#x30;0000000px }</style>") +
               QByteArray("<p>weg</p>").repeated(30)
        << false;
    QTest::newRow("a cell padding of infinity")
        << QByteArray("<table cellpadding=\"inf\"><tr><td>x</td><td>y</td></tr></table>") << false;
    QTest::newRow("a font 9000 points large")
        << QByteArray("<p style=\"font-size:9&#48;00pt\">Riesig</p>") << false;
    QTest::newRow("a small image drawn 9999 pixels square")
        << "<p><img src=\"" + tiny + "\" width=9999 height=9999></p>" << false;
    // 1000 + 29000 letters with a possible break before each of the later ones, still one word of
    // 30000 letters.
    QTest::newRow("a word of 30000 letters split by wbr")
        << "<p>" + QByteArray("w").repeated(1000) + QByteArray("<wbr>w").repeated(29000) + "</p>"
        << false;
    // The image alone is too wide. The news is shown, and just the picture is held back.
    QTest::newRow("an image 2049 pixels wide")
        << "<p>Bild <img src=\"" +
               dataUrl("image/png", pngBytes(filledImage(2049, 10))).toLatin1() + "\"></p>"
        << true;
}

// News that would fill the console with nothing is not shown, or is shown in bounds; the
// client's lines and the game's text that follow it are in view.
void NewsFeedTest::afterHostileNewsTheConsoleShowsItsLinesAndGameText()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, shown);
    TlsHttpServer server(certificate, key, httpResponse("200 OK", html));
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTextConsole console;
    // Fixed colours, so that the pixels compared below do not depend on the desktop's theme.
    console.setStyleSheet(QStringLiteral("color: #000000; background-color: #ffffff;"));
    console.resize(400, 300);
    console.show();

    const Outcome outcome =
        fetchInto(console, newsUrl(server.serverPort()), configurationTrusting(certificate));
    // The download succeeds in every row, even where the news is refused. In those rows showNews()
    // itself writes the failure line, and failed() is not involved.
    QCOMPARE(outcome.received, 1);
    QCOMPARE(console.toPlainText().startsWith(failureLine), !shown);

    // The line end in front closes the failure line, which has none of its own.
    console.appendPlainText(QStringLiteral("\n<Vexto> Verbunden\n"));
    console.appendAnsiText(QStringLiteral("\x1b[31mSpieltext\x1b[0m\n"));
    console.showEnd();
    // Lets pending events run, so that layout and scrolling are done before the picture is taken.
    QTest::qWait(0);
    const QImage view = console.viewport()->grab().toImage();
    for (const QString& line : {QStringLiteral("<Vexto> Verbunden"), QStringLiteral("Spieltext")}) {
        QTextCursor cursor(console.document()->find(line));
        QVERIFY2(!cursor.isNull(), qPrintable(line));
        // The cursor rectangle is in viewport coordinates, so it can be compared with the viewport
        // directly. It marks the end of the text found and has to lie wholly in view.
        const QRect place = console.cursorRect(cursor);
        QVERIFY2(console.viewport()->rect().contains(place), qPrintable(line));
    }
    int red = 0;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            // This is the colour in which the console paints ANSI red, code 31. Smoothed edges of
            // the letters have mixed colours and do not count, so one exact pixel is enough below.
            red += view.pixelColor(x, y) == QColor(187, 0, 0) ? 1 : 0;
        }
    }
    QVERIFY2(red > 0, "the game text is not drawn");
}

// Consoles are widgets and need an application object, which QTEST_MAIN creates; the downloads
// need its event loop.
QTEST_MAIN(NewsFeedTest)
#include "NewsFeedTest.moc"
