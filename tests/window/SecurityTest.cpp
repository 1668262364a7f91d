/*
 * Drives the client's window against servers running on this machine and checks what the console,
 * the widgets, the settings and the bytes on the wire show for encrypted, plain and failing
 * connections. One generated certificate is shared by the tests, and each test starts from a fresh
 * workspace. A test typically prepares trust, credentials and a server first, then builds the
 * window, connects through its controls and waits for a visible effect. Checks that something did
 * not happen come after such an effect, because connections, logins and timeouts run through the
 * event loop and an earlier check would prove nothing. Functions ending in _data supply the rows
 * for the test of the same name.
 */
#include "WindowFixture.h"

#include "Bytes.h"
#include "OpenSslServer.h"
#include "TcpRelay.h"
#include "TlsGameServer.h"
#include "TrustedTls.h"
#include "settings/SettingsFile.h"
#include "telnet/QTelnetSocket.h"
#include "window/Vexto.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

// What the console says when a host that spoke TLS before answers in plain text.
const char nowAnswersWithoutTls[] = "\n<Vexto> TLS-Fehler: dieser Server hat schon TLS gesprochen "
                                    "und antwortet jetzt ohne; unverschlüsselt nur ohne Haken bei "
                                    "\"TLS\"\n";

// Writes a file for a server the test starts; empty when it could not.
QString writeTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    // A short or failed write does not match the content size and gives the empty string, like a
    // failed open. The QFile goes out of scope on return, which flushes and closes it, so a server
    // started afterwards reads the complete content. The file lives in the temporary directory, so
    // the QTemporaryDir must outlive the server that uses it.
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
               ? file.fileName()
               : QString();
}

// TLS with a certificate made for the test, and what the window does with the player's
// secret while the server echoes.
class SecurityTest : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase and only read afterwards. Servers present it, and tests that
    // want it accepted hand its certificate to DefaultTlsTrust.
    TestCertificate identity;

private slots:
    void initTestCase()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        identity = TestCertificate::generate();
        // A failure in initTestCase keeps Qt Test from running the test functions, so no server is
        // started with an invalid certificate.
        QVERIFY2(identity.isValid(), qPrintable(identity.error));
    }
    // Qt Test calls this before each test function and again for each data row. Checks for an
    // empty "tls_hosts" or for a single session log depend on earlier rows leaving nothing behind.
    void init() { WindowFixture::freshWorkspace(); }

    void aTlsSessionCarriesTheNegotiationAndTheLogin()
    {
        // Without this object the same certificate is refused as self-signed, as
        // anUntrustedCertificateEndsTheConnectionBeforeAnyGameData shows. It is declared before
        // the window, so it is destroyed after it.
        const DefaultTlsTrust trust(identity.certificate);
        WindowFixture::storeCredentials("Thorin", "pw");
        TlsGameServer server(identity);
        WindowFixture f;
        f.connectWithTls(server.port());
        QVERIFY(server.waitForClient());
        // A telnet DO for option %18 and the name prompt arrive together, and the prompt has no
        // line end, so the login has to react to an unfinished line. The bytes expected back are
        // the WILL for that option followed directly by the stored name.
        server.send(bytes("%FF%FD%18Name (neuer Spieler) ?"));
        QVERIFY(server.waitForReceived(bytes("%FF%FB%18Thorin\r\n")));
        server.send("Password: ");
        // The name is expected again in front of the password because the received bytes
        // accumulate. Matching both in one run also shows that nothing was sent between them.
        QVERIFY(server.waitForReceived("Thorin\r\npw\r\n"));
        QVERIFY(f.consoleText().contains("<Vexto> Verbunden zu 127.0.0.1 127.0.0.1:"));
        QVERIFY(!f.consoleText().contains("TLS-Fehler"));
    }

    // In the console, the status bar and the label a screen reader reads with it.
    void theSessionSaysWhetherItIsEncrypted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("security");
        QTest::newRow("plain by choice") << "plain"
                                         << "unverschlüsselt";
        QTest::newRow("plain after the server offered no TLS") << "fallback"
                                                               << "unverschlüsselt";
        QTest::newRow("TLS 1.3") << "tls1_3"
                                 << "verschlüsselt (TLS 1.3)";
        QTest::newRow("TLS 1.2") << "tls1_2"
                                 << "verschlüsselt (TLS 1.2)";
    }
    void theSessionSaysWhetherItIsEncrypted()
    {
        QFETCH(QString, kind);
        QFETCH(QString, security);
        const DefaultTlsTrust trust(identity.certificate);
        // The row's kind doubles as the server's protocol option, so "tls1_3" becomes "-tls1_3".
        // The rows "plain" and "fallback" give an option that means nothing, but for them this
        // server is not started and the fixture's own plain server is used.
        OpenSslServer tls(identity, {"-" + kind});
        WindowFixture f;
        quint16 port = f.server.port();
        if (kind == "plain") {
            QVERIFY(f.connectToServer());
        } else {
            if (kind != "fallback") {
                QVERIFY2(tls.start(), qPrintable(tls.output()));
                port = tls.port();
            }
            // The first limit is the silence the client accepts, the second the time for the whole
            // handshake, both in milliseconds. In the "fallback" row the server says nothing, so
            // the client has to sit out the silence before it goes plain; 200 ms keeps that row
            // quick.
            f.window().findChild<QTelnetSocket*>()->setHandshakeLimits(200, 30000);
            f.connectWithTls(port);
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.connectButton()->text(), QString("Trennen"), 20000);
        // Console and status bar share this text. The console adds its prefix and line breaks,
        // while the status bar has to match exactly.
        const QString connected =
            QString("Verbunden zu 127.0.0.1 127.0.0.1:%1, %2").arg(port).arg(security);
        QVERIFY2(f.consoleText().contains("\n<Vexto> " + connected + "\n"),
                 qPrintable(f.consoleText().right(300)));
        QCOMPARE(f.window().statusBar()->currentMessage(), connected);
        auto* label = f.child<QLabel>("lblSecurity");
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), security);
        // The interface is fetched once and read again after the disconnect, so it has to follow
        // the label's current text. The name carries the changing state, the description stays a
        // fixed explanation of it.
        QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(readable->text(QAccessible::Name), security);
        QCOMPARE(readable->text(QAccessible::Description),
                 QString("Verschlüsselung der Verbindung"));

        // The same button connects and disconnects. It reads "Trennen" at this point, so the click
        // ends the session.
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        QVERIFY(f.endsDisconnected());
        QCOMPARE(readable->text(QAccessible::Name), QString("nicht verbunden"));
    }

    // There is deliberately no DefaultTlsTrust here, which makes the generated certificate an
    // unknown one. The command is typed only after "Getrennt", and the server must have received
    // nothing at all by then.
    void anUntrustedCertificateEndsTheConnectionBeforeAnyGameData()
    {
        TlsGameServer server(identity);
        WindowFixture f;
        f.connectWithTls(server.port());
        QTRY_VERIFY(f.consoleText().contains(
            "\n<Vexto> TLS-Fehler: das Zertifikat des Servers ist selbst signiert\n"));
        QTRY_VERIFY(f.consoleText().endsWith("\n<Vexto> Getrennt\n"));
        QCOMPARE(f.connectButton()->text(), QString("Verbinde"));
        f.enterCommand("schau");
        // No plain connection after a certificate that does not verify.
        QCOMPARE(server.connectionsBeforeAProbe(), 1);
        QCOMPARE(server.received(), QByteArray());
        QCOMPARE(f.consoleText().count("TLS-Fehler"), 1);
        QVERIFY(!f.consoleText().contains("kein TLS an"));
        // A host listed in "tls_hosts" is refused a plain connection later on. A handshake that
        // failed on the certificate must not add it to that list.
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "tls_hosts"), QString());
    }

    // Only a certificate that vouches for itself is self-signed; one from an authority the
    // system does not know is not, whether the server sends the authority along or not.
    void aCertificateFromAnUnknownAuthorityIsNotCalledSelfSigned_data()
    {
        QTest::addColumn<bool>("sendsAuthority");
        QTest::newRow("the server's certificate alone") << false;
        QTest::newRow("the authority's certificate sent along") << true;
    }
    // The two rows reach the verification differently: without the authority the issuer cannot be
    // found, with it the chain ends in a self-signed certificate. OpenSSL has separate errors for
    // the two, and the second also speaks of self-signed, yet the player has to read the same
    // message in both.
    void aCertificateFromAnUnknownAuthorityIsNotCalledSelfSigned()
    {
        QFETCH(bool, sendsAuthority);
        const TestCertificate authority = TestCertificate::generateAuthority();
        QVERIFY2(authority.isValid(), qPrintable(authority.error));
        const TestCertificate issued = TestCertificate::generateIssuedBy(authority);
        QVERIFY2(issued.isValid(), qPrintable(issued.error));
        QTemporaryDir dir;
        // The file is written for both rows, but only the row that sends the authority along
        // passes it to the server.
        const QString chain =
            writeTestFile(dir, QStringLiteral("chain.pem"), authority.certificate.toPem());
        QVERIFY(!chain.isEmpty());
        OpenSslServer server(issued,
                             sendsAuthority ? QStringList{"-cert_chain", chain} : QStringList{});
        QVERIFY2(server.start(), qPrintable(server.output()));

        WindowFixture f;
        f.connectWithTls(server.port());
        QVERIFY(f.endsDisconnected());
        QVERIFY2(f.consoleText().contains(
                     "\n<Vexto> TLS-Fehler: das Zertifikat des Servers stammt von einer "
                     "Zertifizierungsstelle, der dieses System nicht vertraut\n"),
                 qPrintable(f.consoleText().right(300)));
        QVERIFY(!f.consoleText().contains("selbst signiert"));
    }

    void aPlainServerIsReachedWithTlsCheckedAndSaysSo_data()
    {
        QTest::addColumn<QString>("firstAnswer");
        QTest::newRow("server talks first") << "talks";
        QTest::newRow("server waits for the client") << "waits";
        QTest::newRow("server closes at the greeting") << "closes";
    }
    void aPlainServerIsReachedWithTlsCheckedAndSaysSo()
    {
        QFETCH(QString, firstAnswer);
        // The directory for session logs is created before logging is ticked, relative to the
        // current working directory.
        QDir().mkpath("logs");
        WindowFixture f;
        f.checkBox("cbLog")->setChecked(true);
        f.connectWithTls(f.server.port());
        QVERIFY(f.server.waitForClient());
        // The "waits" row does nothing here, so the client goes plain only when its limit for
        // silence runs out. That limit is 5 s by default, which the 10 s allowed for the second
        // connection has to cover.
        if (firstAnswer == "talks") {
            f.server.send("Willkommen!\r\n");
        } else if (firstAnswer == "closes") {
            f.server.closeClient();
        }
        // Typed while the connection is not usable yet: neither sent nor logged.
        f.enterCommand("zufrueh");
        // The first connection carried the TLS attempt, the second is the plain one. Waiting for
        // the second matters, because the greeting below must be sent on the connection the client
        // keeps.
        QTRY_COMPARE_WITH_TIMEOUT(f.server.connectionCount(), 2, 10000);
        QVERIFY(f.server.waitForClient());
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));

        f.server.send("Hallo (Spieler) ?\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("Hallo (Spieler) ?\n"));
        f.enterCommand("schau");
        QVERIFY(f.server.waitForReceived("schau\r\n"));
        QVERIFY(!f.server.received().contains("zufrueh"));

        // The expected text is one unbroken run, so the abandoned first connection may leave no
        // trace between the name lookup and the game's first line. The "Willkommen!" sent on that
        // connection has to be dropped too.
        const QString console = f.consoleText();
        const QString expected =
            QString("\n<Vexto> DNS Auflösung 127.0.0.1\n"
                    "\n<Vexto> Der Server bietet kein TLS an, die Verbindung ist unverschlüsselt.\n"
                    "\n<Vexto> Verbunden zu 127.0.0.1 127.0.0.1:%1, unverschlüsselt\n"
                    "Hallo (Spieler) ?\n")
                .arg(f.server.port());
        QVERIFY2(console.contains(expected), qPrintable(console.right(400)));
        QVERIFY(!console.contains("Getrennt"));
        QVERIFY(!console.contains("Willkommen"));
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "tls_hosts"), QString());

        const QByteArray content = WindowFixture::soleSessionLog();
        QVERIFY(content.contains("schau\n"));
        QVERIFY(!content.contains("zufrueh"));
    }

    // Three connections go to the same port: a TLS session that gets the host remembered, a plain
    // answer that must end in an error, and a plain session after TLS was unticked.
    void aHostThatSpokeTlsOnceIsNeverTalkedToInTheClear()
    {
        const DefaultTlsTrust trust(identity.certificate);
        TlsGameServer server(identity);
        WindowFixture f;
        f.connectWithTls(server.port());
        QVERIFY(server.waitForClient());
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
        // The entry is the host and port joined by a colon, and it is already stored when the
        // button changes to "Trennen". Other tests write the same form by hand to start with a
        // remembered host.
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "tls_hosts"),
                 QString("127.0.0.1:%1").arg(server.port()));
        // Both ends have to be finished before the server is switched to plain text, so that the
        // switch applies to the next connection and not to the one being closed.
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        QVERIFY(server.waitForDisconnect());
        QTRY_COMPARE(f.connectButton()->text(), QString("Verbinde"));

        // Someone in the path now answers in plain text on the same address.
        server.setEncrypting(false);
        server.clearReceived();
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        QVERIFY(server.waitForClient());
        server.send("Willkommen (Spieler) ?\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("\n<Vexto> Getrennt\n"));
        QVERIFY2(f.consoleText().contains(nowAnswersWithoutTls),
                 qPrintable(f.consoleText().right(300)));
        QVERIFY(server.waitForDisconnect());
        // One connection for each click so far. A fall-back to plain text would have made a third.
        QCOMPARE(server.connectionsBeforeAProbe(), 2);
        QVERIFY(!f.consoleText().contains("Willkommen"));
        QVERIFY(!f.consoleText().contains("kein TLS an"));
        // Only the TLS greeting went out, never telnet or game text.
        QVERIFY(!server.received().contains("\r\n"));

        // Unchecking "TLS" is the one way to reach it in plain text.
        f.checkBox("cbTLS")->setChecked(false);
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
        QCOMPARE(server.connectionCount(), 3);
    }

    // The column "sent" holds what the automatic login sends by itself, and "notices" how often
    // the console explains that it stopped before the password.
    void thePasswordGoesInTheClearOnlyOverAPlainConnectionThePlayerChose_data()
    {
        QTest::addColumn<bool>("tlsChecked");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("notices");
        QTest::newRow("plain by fall-back: the name, not the password")
            << true << QByteArray("Bromir\r\n") << 1;
        QTest::newRow("TLS unticked: both") << false << QByteArray("Bromir\r\ngeheim123\r\n") << 0;
    }
    void thePasswordGoesInTheClearOnlyOverAPlainConnectionThePlayerChose()
    {
        QFETCH(bool, tlsChecked);
        QFETCH(QByteArray, sent);
        QFETCH(int, notices);
        WindowFixture::storeCredentials("Bromir", "geheim123");
        WindowFixture f;
        f.checkBox("cbTLS")->setChecked(tlsChecked);
        f.address()->setText(QStringLiteral("127.0.0.1"));
        f.port()->setValue(f.server.port());
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        QVERIFY(f.server.waitForClient());
        if (tlsChecked) {
            // Someone in the path answers the handshake in plain text.
            f.server.send("Willkommen!\r\n");
            QTRY_COMPARE(f.server.connectionCount(), 2);
        }
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
        // Drops what the client sent before the prompts, including the TLS greeting of the
        // abandoned first connection. The exact comparison at the end would fail on those bytes.
        f.server.clearReceived();
        f.server.send("Name (neuer Spieler) ?");
        QVERIFY(f.server.waitForReceived("Bromir\r\n"));
        f.server.send("Password: ");
        QTRY_VERIFY(f.consoleText().contains("Password: "));
        // A second password prompt follows, as after a wrong password. The login must neither send
        // the password again nor repeat its notice, and the closing "weiter" shows that the client
        // has processed the prompt.
        f.server.send("\r\nFalsch. Password: \r\nweiter\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("weiter\n"));

        // The player can still type it.
        f.enterCommand("geheim123");
        // Waiting only proves that these bytes arrived; the exact comparison after it rules out
        // extra ones. With TLS unticked the result is the name, the password from the login and
        // the password as typed, so the password appears exactly twice.
        QVERIFY(f.server.waitForReceived(sent + "geheim123\r\n"));
        QCOMPARE(f.server.received(), sent + "geheim123\r\n");
        QCOMPARE(
            f.consoleText().count(
                "\n<Vexto> Automatischer Login angehalten: die Verbindung ist unverschlüsselt, "
                "das Passwort wird nicht gesendet. Bitte selbst eingeben.\n"),
            notices);
    }

    void aRememberedHostIsKnownByItsNameAndByItsAddress_data()
    {
        QTest::addColumn<QString>("firstTyped");
        QTest::addColumn<QString>("thenTyped");
        QTest::newRow("remembered by name, typed as address") << "localhost"
                                                              << "127.0.0.1";
        QTest::newRow("remembered by address, typed as name") << "127.0.0.1"
                                                              << "localhost";
    }
    // The first session gets the host remembered under one spelling, and the second connection
    // uses the other. If the two were not recognised as the same host, the client would fall back
    // to plain text and the stored login would go out.
    void aRememberedHostIsKnownByItsNameAndByItsAddress()
    {
        QFETCH(QString, firstTyped);
        QFETCH(QString, thenTyped);
        const DefaultTlsTrust trust(identity.certificate);
        WindowFixture::storeCredentials("Bromir", "geheim123");
        TlsGameServer server(identity);
        WindowFixture f;
        f.connectWithTls(server.port(), firstTyped);
        QVERIFY(server.waitForClient());
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        QVERIFY(server.waitForDisconnect());
        QTRY_COMPARE(f.connectButton()->text(), QString("Verbinde"));

        server.setEncrypting(false);
        server.clearReceived();
        f.connectWithTls(server.port(), thenTyped);
        QVERIFY(server.waitForClient());
        // These prompts are bait for the automatic login: if the client accepted the plain
        // connection, the stored name would turn up in what the server received.
        server.send("Name (neuer Spieler) ?\r\nPassword: ");
        QVERIFY(f.endsDisconnected());
        QVERIFY2(f.consoleText().contains(nowAnswersWithoutTls),
                 qPrintable(f.consoleText().right(300)));
        QVERIFY(server.waitForDisconnect());
        QCOMPARE(server.connectionsBeforeAProbe(), 2);
        QVERIFY(!server.received().contains("Bromir"));
        QVERIFY(!server.received().contains("geheim123"));
    }

    void aServerThatSpeaksTlsThisSideRefusesGetsNoPlainText_data()
    {
        QTest::addColumn<QStringList>("server");
        QTest::addColumn<int>("alert");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<QString>("reason");
        // OpenSSL can refuse TLS 1.1 at its default security level, so the level is lowered for
        // the server to be able to speak it.
        const QStringList oldTls{"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"};
        // The cipher option has no effect on TLS 1.3 suites, so the server is pinned to TLS 1.2.
        // Otherwise both sides could still agree on a TLS 1.3 suite.
        const QStringList noSharedCipher{"-tls1_2", "-cipher", "ECDHE-ECDSA-AES128-GCM-SHA256"};
        // The capital "-Verify" makes the client certificate mandatory. In TLS 1.2 the refusal
        // comes inside the handshake; in TLS 1.3 it comes after the client has finished its part,
        // which aTlsFailureAfterTheHandshakeSaysWhy covers.
        const QStringList clientCertificate{"-tls1_2", "-Verify", "1"};
        // A server that serves another name than the one the client asks for.
        const QStringList otherName{
            "-servername", "eldrakar.example", "-servername_fatal", "-cert2", "%cert", "-key2",
            "%key"};
        // Not a server: the test sends the alert itself at the client's hello.
        const QStringList byTheTest;
        const QString ip("127.0.0.1");
        const QString tooOld("der Server kann nur TLS-Versionen vor 1.2, die als unsicher gelten");
        const QString noCipher("der Server lehnt die Verschlüsselung ab: er kennt kein Verfahren, "
                               "das auch dieser Client beherrscht");
        QTest::newRow("only TLS 1.0 and 1.1") << oldTls << 0 << ip << false << tooOld;
        // A remembered host has to give the same reason as an unknown one. The server did answer
        // in TLS, so the message about a host that now answers without it would be wrong.
        QTest::newRow("only TLS 1.0 and 1.1, remembered") << oldTls << 0 << ip << true << tooOld;
        QTest::newRow("no shared cipher") << noSharedCipher << 0 << ip << false << noCipher;
        QTest::newRow("no shared cipher, remembered")
            << noSharedCipher << 0 << ip << true << noCipher;
        QTest::newRow("a client certificate demanded in TLS 1.2")
            << clientCertificate << 0 << ip << false
            << "der Server verlangt ein Client-Zertifikat\n";
        // This row connects by name because TLS clients send no server name for a bare IP address,
        // and the server would then have nothing to refuse.
        QTest::newRow("a name the server does not serve")
            << otherName << 0 << "localhost" << false
            << "der Server antwortet nicht unter dem Namen localhost; bitte die Adresse "
               "prüfen\n";
        QTest::newRow("an internal error")
            << byTheTest << 80 << ip << false
            << "der Server meldet einen internen Fehler beim Aufbau der Verschlüsselung\n";
        // This alert has no wording of its own, so the message falls back to showing its number.
        // The line break at the end of the reason also pins where the message stops.
        QTest::newRow("any other alert")
            << byTheTest << 49 << ip << false
            << "der Server hat den Aufbau der Verschlüsselung abgebrochen (TLS-Alarm 49)\n";
    }
    void aServerThatSpeaksTlsThisSideRefusesGetsNoPlainText()
    {
        QFETCH(QStringList, server);
        QFETCH(int, alert);
        QFETCH(QString, host);
        QFETCH(bool, remembered);
        QFETCH(QString, reason);
        const DefaultTlsTrust trust(identity.certificate);
        WindowFixture::storeCredentials("Bromir", "geheim123");
        QTemporaryDir dir;
        // The placeholders are replaced before the list is handed to the server. Rows without them
        // pass through unchanged, and an empty list stays empty, which is what marks a row played
        // by the test itself.
        server.replaceInStrings(
            "%cert", writeTestFile(dir, QStringLiteral("cert.pem"), identity.certificate.toPem()));
        server.replaceInStrings(
            "%key", writeTestFile(dir, QStringLiteral("key.pem"), identity.key.toPem()));
        OpenSslServer tls(identity, server);
        FakeGameServer alerting;
        const bool byTheTest = server.isEmpty();
        if (!byTheTest) {
            QVERIFY2(tls.start(), qPrintable(tls.output()));
        }
        const quint16 port = byTheTest ? alerting.port() : tls.port();
        if (remembered) {
            WindowFixture::writeSetting(SettingsKey::userGroup, "tls_hosts",
                                        QString("127.0.0.1:%1").arg(port));
        }

        WindowFixture f;
        f.connectWithTls(port, host);
        if (byTheTest) {
            // The alert must answer the client's hello, so the test waits for the start of a TLS
            // handshake record first. The reply is an alert record with a two-byte body, the level
            // 2 for fatal and the row's number; 80 goes out as the byte 50 in hexadecimal.
            QVERIFY(alerting.waitForReceived(bytes("%16%03")));
            alerting.send(bytes("%15%03%03%00%02%02") + char(alert));
            alerting.closeClient();
        }
        QVERIFY(f.endsDisconnected());
        const QString console = f.consoleText();
        QVERIFY2(console.contains("\n<Vexto> TLS-Fehler: " + reason),
                 qPrintable(console.right(300)));
        QVERIFY(!console.contains("kein TLS an"));
        QVERIFY(!console.contains("antwortet jetzt ohne"));
        // No second, plain connection: the one-shot server would not take it, the test's would.
        QCOMPARE(alerting.connectionsBeforeAProbe(), byTheTest ? 1 : 0);
        QVERIFY(!f.consoleText().contains("Verbunden"));
    }

    void aTlsFailureAfterTheHandshakeSaysWhy_data()
    {
        QTest::addColumn<bool>("clientCertificate");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a client certificate demanded in TLS 1.3")
            << true << "der Server verlangt ein Client-Zertifikat";
        QTest::newRow("bytes that are no TLS record")
            << false << "der Server sendet Daten ohne TLS";
    }
    // Both failures come when the console has already said "Verbunden zu", so the session must end
    // with a reason and not just stop. Under TLS 1.3 the client completes its handshake before the
    // server has judged its certificate, which is why that row belongs here.
    void aTlsFailureAfterTheHandshakeSaysWhy()
    {
        QFETCH(bool, clientCertificate);
        QFETCH(QString, reason);
        const DefaultTlsTrust trust(identity.certificate);
        OpenSslServer demanding(identity, {"-tls1_3", "-Verify", "1"});
        TlsGameServer server(identity);
        if (clientCertificate) {
            QVERIFY2(demanding.start(), qPrintable(demanding.output()));
        }
        // The relay sits between client and server in both rows. It lets the test slip raw bytes
        // into the encrypted stream and see what the client wrote on the wire.
        TcpRelay relay(clientCertificate ? demanding.port() : server.port());
        WindowFixture f;
        f.connectWithTls(relay.port());
        if (!clientCertificate) {
            QVERIFY(server.waitForClient());
            // The plain bytes may only be injected once the session is up. Earlier, they would
            // look like a server that does not speak TLS, which is a different case.
            QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
            relay.injectToClient("Willkommen im Klartext\r\n");
        }
        QVERIFY(f.endsDisconnected());
        QVERIFY2(
            f.consoleText().endsWith("\n<Vexto> TLS-Fehler: " + reason + "\n\n<Vexto> Getrennt\n"),
            qPrintable(f.consoleText().right(300)));
        QVERIFY(f.consoleText().contains("\n<Vexto> Verbunden zu"));
        f.enterCommand("schau");
        // The client's close reaches the relay after anything it wrote before.
        QTRY_VERIFY(relay.clientClosed());
        // Two views are needed: the relay would show the command if it went out unencrypted, the
        // server if it went out encrypted.
        QVERIFY(!relay.fromClient().contains("schau"));
        QVERIFY(!server.received().contains("schau"));
    }

    void theServersTlsCloseEndsTheSession()
    {
        const DefaultTlsTrust trust(identity.certificate);
        TlsGameServer server(identity);
        // The server's TCP stays up after its close_notify, as asyncio servers keep it.
        TcpRelay relay(server.port());
        relay.setHoldOpen(true);
        WindowFixture f;
        f.connectWithTls(relay.port());
        QVERIFY(server.waitForClient());
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
        // Once a command has come through, the server's side of the handshake is done too: a
        // close before that would be no TLS close.
        f.enterCommand("ende");
        QVERIFY(server.waitForReceived("ende\r\n"));
        server.send("Auf Wiedersehen!\r\n");
        server.closeClient();
        // The session has to end on the TLS close alone, since the relay keeps the TCP connection
        // open. The farewell sent just before the close must still be shown ahead of the two
        // closing lines.
        QTRY_VERIFY2(f.consoleText().endsWith(
                         "Auf Wiedersehen!\n\n<Vexto> Trenne Verbindung\n\n<Vexto> Getrennt\n"),
                     qPrintable(f.consoleText().right(200)));
        QCOMPARE(f.connectButton()->text(), QString("Verbinde"));
        // The client has to close its own side without waiting for the other end to do so.
        QTRY_VERIFY(relay.clientClosed());
    }

    void aHandshakeThatNeverEndsIsGivenUpWithoutPlainText_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        // The empty answer means the server sends nothing. An unknown host would be tried again in
        // plain text at this point, as the "waits" row of the plain server test shows; a
        // remembered one must not be.
        QTest::newRow("a remembered host stays silent")
            << true << QByteArray()
            << "\n<Vexto> TLS-Fehler: dieser Server hat schon TLS gesprochen und antwortet jetzt "
               "nicht darauf; unverschlüsselt nur ohne Haken bei \"TLS\"\n";
        // These three bytes begin a TLS handshake record but stop before its length. They are
        // enough to show that the host speaks TLS, so the client may not go plain although the
        // handshake never completes.
        QTest::newRow("a host answers and stalls")
            << false << bytes("%16%03%03")
            << "\n<Vexto> TLS-Fehler: Zeitüberschreitung, der Server beendet den Aufbau der "
               "Verschlüsselung nicht\n";
    }
    void aHandshakeThatNeverEndsIsGivenUpWithoutPlainText()
    {
        QFETCH(bool, remembered);
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        WindowFixture f;
        if (remembered) {
            WindowFixture::writeSetting(SettingsKey::userGroup, "tls_hosts",
                                        QString("127.0.0.1:%1").arg(f.server.port()));
        }
        // The limits of the window's own connection, shortened: 5 s of silence, 30 s in all.
        auto* telnet = f.window().findChild<QTelnetSocket*>();
        QVERIFY(telnet);
        telnet->setHandshakeLimits(500, 2000);
        f.connectWithTls(f.server.port());
        // The answer has to follow the client's hello, and this also proves that the client did
        // start a TLS handshake.
        QVERIFY(f.server.waitForReceived(bytes("%16%03")));
        if (!answer.isEmpty()) {
            f.server.send(answer);
        }
        QVERIFY(f.endsDisconnected());
        QVERIFY2(f.consoleText().endsWith(reason + "\n<Vexto> Getrennt\n"),
                 qPrintable(f.consoleText().right(300)));
        QVERIFY(!f.consoleText().contains("kein TLS an"));
        QCOMPARE(f.server.connectionCount(), 1);
    }

    // With the default limits, the first answer arrives after about 3 s, inside the 5 s allowed
    // for silence, and the handshake ends after about 6 s, inside the 30 s allowed in all.
    // Applying the 5 s to the whole handshake would break this case.
    void aSlowLinkGetsItsTlsHandshakeDone()
    {
        const DefaultTlsTrust trust(identity.certificate);
        // TLS 1.2 takes two round trips: 6 s on a link of 1.5 s each way.
        TlsGameServer server(identity);
        server.setProtocol(QSsl::TlsV1_2);
        TcpRelay relay(server.port(), 1500);
        WindowFixture f;
        f.connectWithTls(relay.port());
        QTRY_VERIFY_WITH_TIMEOUT(f.consoleText().contains("<Vexto> Verbunden zu"), 20000);
        QCOMPARE(f.connectButton()->text(), QString("Trennen"));
        QVERIFY(!f.consoleText().contains("kein TLS an"));
        // A second connection would mean that the slow server was taken for one without TLS.
        QCOMPARE(server.connectionCount(), 1);
        server.send("Willkommen!\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("Willkommen!\n"));
    }

    void aFloodOverTlsArrivesWhole()
    {
        const DefaultTlsTrust trust(identity.certificate);
        TlsGameServer server(identity);
        WindowFixture f;
        f.connectWithTls(server.port());
        QVERIFY(server.waitForClient());
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
        QByteArray flood;
        for (int i = 0; flood.size() < 1024 * 1024; ++i) {
            flood += "Zeile " + QByteArray::number(i) + " \xc3\xa4\xc3\xb6\xc3\xbc\r\n";
        }
        server.send(flood + "Ende der Flut\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(f.consoleText().endsWith("\nEnde der Flut\n"), 60000);
        // The first line has to be there along with the last, so the console may not drop old text
        // under this load.
        QVERIFY(f.consoleText().contains("Zeile 0 äöü\n"));
        server.closeClient();
        QTRY_VERIFY(f.consoleText().endsWith("\n<Vexto> Getrennt\n"));
        QVERIFY(f.consoleText().contains("\nEnde der Flut\n\n<Vexto> Trenne Verbindung\n"));
    }

    void whileTheServerEchoesTheInputIsMaskedAndForgotten()
    {
        QDir().mkpath("logs");
        WindowFixture f;
        f.checkBox("cbLog")->setChecked(true);
        QVERIFY(f.connectToServer());
        QLineEdit* line = f.commandBox()->lineEdit();
        // The server announces with a telnet WILL that it does the echoing (option 1). The client
        // has to agree with DO and mask the input line from then on.
        f.server.send(bytes("Password: %FF%FB%01"));
        QVERIFY(f.server.waitForReceived(bytes("%FF%FD%01")));
        QTRY_COMPARE(line->echoMode(), QLineEdit::Password);

        f.enterCommand("geheim");
        QVERIFY(f.server.waitForReceived("geheim\r\n"));
        // Masked input must not enter the command history, where it could be read later. The Up
        // key checks the same from the player's side: nothing comes back into the line.
        QCOMPARE(f.commandBox()->count(), 0);
        QTest::keyClick(f.commandBox(), Qt::Key_Up);
        QCOMPARE(line->text(), QString());

        // The telnet WONT ends the masking and arrives in one piece with ordinary text. The next
        // command is kept in the history and the log again, so forgetting applies only while the
        // server echoes.
        f.server.send(bytes("%FF%FC%01Willkommen!\r\n"));
        QTRY_COMPARE(line->echoMode(), QLineEdit::Normal);
        f.enterCommand("schau");
        QVERIFY(f.server.waitForReceived("schau\r\n"));
        QCOMPARE(f.commandBox()->count(), 1);

        const QByteArray content = WindowFixture::soleSessionLog();
        QVERIFY(content.contains("schau\n"));
        QVERIFY(!content.contains("geheim"));
    }

    void theInputIsNormalAgainWhenTheConnectionEnds()
    {
        WindowFixture f;
        QVERIFY(f.connectToServer());
        f.server.send(bytes("%FF%FB%01"));
        QTRY_COMPARE(f.commandBox()->lineEdit()->echoMode(), QLineEdit::Password);
        // The server closes without taking its echo announcement back. The client has to reset the
        // input line by itself, or it would stay masked while disconnected.
        f.server.closeClient();
        QTRY_COMPARE(f.connectButton()->text(), QString("Verbinde"));
        QCOMPARE(f.commandBox()->lineEdit()->echoMode(), QLineEdit::Normal);
        // The command cannot reach a server any more, but it is kept in the history. This shows
        // that the forgetting has ended together with the masking.
        f.enterCommand("norden");
        QCOMPARE(f.commandBox()->count(), 1);
    }
};

// Supplies main with the application object that widgets need. The class with Q_OBJECT is defined
// in this source file and not in a header, so the output of moc has to be included after it.
QTEST_MAIN(SecurityTest)
#include "SecurityTest.moc"
