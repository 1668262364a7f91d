#include "WindowFixture.h"

#include "Bytes.h"
#include "TlsGameServer.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "window/Vexto.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QSslConfiguration>
#include <QTest>

// TLS with a certificate made for the test, and what the window does with the player's
// secret while the server echoes.
class SecurityTest : public QObject
{
    Q_OBJECT

private:
    TestCertificate identity;
    QSslConfiguration systemDefaults;

    static void trust(const QSslCertificate& certificate)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    static void connectWithTls(WindowFixture& f, quint16 port)
    {
        f.checkBox("cbTLS")->setChecked(true);
        f.address()->setText(QStringLiteral("127.0.0.1"));
        f.port()->setValue(port);
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        identity = TestCertificate::generate();
        QVERIFY2(identity.isValid(), qPrintable(identity.error));
        systemDefaults = QSslConfiguration::defaultConfiguration();
    }
    void init()
    {
        WindowFixture::freshWorkspace();
        QSslConfiguration::setDefaultConfiguration(systemDefaults);
    }

    void aTlsSessionCarriesTheNegotiationAndTheLogin()
    {
        trust(identity.certificate);
        WindowFixture::writeSetting(SettingsKey::userGroup, "autologin", "1");
        WindowFixture::writeSetting(SettingsKey::userGroup, "login", "Thorin");
        WindowFixture::writeSetting(SettingsKey::userGroup, "pass", PasswordStore().encrypt("pw"));
        TlsGameServer server(identity);
        WindowFixture f;
        connectWithTls(f, server.port());
        QVERIFY(server.waitForClient());
        server.send(bytes("%FF%FD%18Name (neuer Spieler) ?"));
        QVERIFY(server.waitForReceived(bytes("%FF%FB%18Thorin\r\n")));
        server.send("Password: ");
        QVERIFY(server.waitForReceived("Thorin\r\npw\r\n"));
        QVERIFY(f.consoleText().contains("<Vexto> Verbunden zu 127.0.0.1 127.0.0.1:"));
        QVERIFY(!f.consoleText().contains("TLS-Fehler"));
    }

    void anUntrustedCertificateEndsTheConnectionBeforeAnyGameData()
    {
        TlsGameServer server(identity);
        WindowFixture f;
        connectWithTls(f, server.port());
        QTRY_VERIFY(f.consoleText().contains(
            "\n<Vexto> TLS-Fehler: das Zertifikat des Servers ist selbst signiert\n"));
        QTRY_VERIFY(f.consoleText().endsWith("\n<Vexto> Getrennt\n"));
        QCOMPARE(f.connectButton()->text(), QString("Verbinde"));
        f.enterCommand("schau");
        QTest::qWait(100);
        QCOMPARE(server.received(), QByteArray());
        QCOMPARE(f.consoleText().count("TLS-Fehler"), 1);
        // No plain connection after a certificate that does not verify.
        QCOMPARE(server.connectionCount(), 1);
        QVERIFY(!f.consoleText().contains("kein TLS an"));
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "tls_hosts"), QString());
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
        QDir().mkpath("logs");
        WindowFixture f;
        f.checkBox("cbLog")->setChecked(true);
        connectWithTls(f, f.server.port());
        QVERIFY(f.server.waitForClient());
        if (firstAnswer == "talks")
            f.server.send("Willkommen!\r\n");
        else if (firstAnswer == "closes")
            f.server.closeClient();
        // Typed while the connection is not usable yet: neither sent nor logged.
        f.enterCommand("zufrueh");
        QTRY_COMPARE_WITH_TIMEOUT(f.server.connectionCount(), 2, 10000);
        QVERIFY(f.server.waitForClient());
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));

        f.server.send("Hallo (Spieler) ?\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("Hallo (Spieler) ?\n"));
        f.enterCommand("schau");
        QVERIFY(f.server.waitForReceived("schau\r\n"));
        QVERIFY(!f.server.received().contains("zufrueh"));

        const QString console = f.consoleText();
        const QString expected =
            QString("\n<Vexto> DNS Auflösung 127.0.0.1\n"
                    "\n<Vexto> Der Server bietet kein TLS an, die Verbindung ist unverschlüsselt.\n"
                    "\n<Vexto> Verbunden zu 127.0.0.1 127.0.0.1:%1\n"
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

    void aHostThatSpokeTlsOnceIsNeverTalkedToInTheClear()
    {
        trust(identity.certificate);
        TlsGameServer server(identity);
        WindowFixture f;
        connectWithTls(f, server.port());
        QVERIFY(server.waitForClient());
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "tls_hosts"),
                 QString("127.0.0.1:%1").arg(server.port()));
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
        QVERIFY2(f.consoleText().contains(
                     "\n<Vexto> TLS-Fehler: dieser Server hat schon TLS gesprochen und antwortet "
                     "jetzt ohne; unverschlüsselt nur ohne Haken bei \"TLS\"\n"),
                 qPrintable(f.consoleText().right(300)));
        QTest::qWait(300);
        QCOMPARE(server.connectionCount(), 2);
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

    void aFloodOverTlsArrivesWhole()
    {
        trust(identity.certificate);
        TlsGameServer server(identity);
        WindowFixture f;
        connectWithTls(f, server.port());
        QVERIFY(server.waitForClient());
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
        QByteArray flood;
        for (int i = 0; flood.size() < 1024 * 1024; ++i)
            flood += "Zeile " + QByteArray::number(i) + " \xc3\xa4\xc3\xb6\xc3\xbc\r\n";
        server.send(flood + "Ende der Flut\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(f.consoleText().endsWith("\nEnde der Flut\n"), 60000);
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
        f.server.send(bytes("Password: %FF%FB%01"));
        QVERIFY(f.server.waitForReceived(bytes("%FF%FD%01")));
        QTRY_COMPARE(line->echoMode(), QLineEdit::Password);

        f.enterCommand("geheim");
        QVERIFY(f.server.waitForReceived("geheim\r\n"));
        QCOMPARE(f.commandBox()->count(), 0);
        QTest::keyClick(f.commandBox(), Qt::Key_Up);
        QCOMPARE(line->text(), QString());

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
        f.server.closeClient();
        QTRY_COMPARE(f.connectButton()->text(), QString("Verbinde"));
        QCOMPARE(f.commandBox()->lineEdit()->echoMode(), QLineEdit::Normal);
        f.enterCommand("norden");
        QCOMPARE(f.commandBox()->count(), 1);
    }
};

QTEST_MAIN(SecurityTest)
#include "SecurityTest.moc"
