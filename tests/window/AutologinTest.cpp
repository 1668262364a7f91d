#include "WindowFixture.h"

#include "Bytes.h"

#include "settings/SettingsFile.h"
#include "window/Vexto.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The automatic login against the fake server: what is sent at which prompt, and when.
class AutologinTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;

    // Whether the server got exactly `expected` and nothing more: once the console shows a line
    // the server sent after everything else, any answer is on its way, and a line typed then
    // goes out behind it.
    bool nothingMoreArrives(const QByteArray& expected)
    {
        f->server.send("\r\nweiter\r\n");
        if (!QTest::qWaitFor([this] { return f->consoleText().endsWith("weiter\n"); })) {
            return false;
        }
        f->enterCommand("ende");
        return f->server.waitForReceived("ende\r\n") &&
               f->server.received() == expected + "ende\r\n";
    }
    // Sends one chunk and waits until the console has shown it.
    bool sendAndWaitForIt(const QByteArray& chunk)
    {
        const int shown = f->consoleText().size();
        f->server.send(chunk);
        const QString text = QString::fromUtf8(chunk).replace("\r\n", "\n");
        return QTest::qWaitFor([&] { return f->consoleText().mid(shown).contains(text); });
    }

private slots:
    void initTestCase() { SKIP_UNLESS_NEWS_STAYS_LOCAL(); }
    void init() { WindowFixture::freshWorkspace(); }
    void cleanup() { f.reset(); }

    void theNameAndThenThePasswordAreSentOncePerPrompt()
    {
        WindowFixture::storeCredentials("Thorin", "geheim ä");
        f = std::make_unique<WindowFixture>();
        f->checkBox("cbLog")->setChecked(true);
        QVERIFY(f->connectToServer());
        f->server.send("Willkommen!\r\nName (neuer Spieler) ?");
        QVERIFY(f->server.waitForReceived("Thorin\r\n"));
        f->server.send("Password: ");
        QVERIFY(f->server.waitForReceived("Thorin\r\ngeheim \xc3\xa4\r\n"));
        f->server.send("Password: ");
        QVERIFY(nothingMoreArrives("Thorin\r\ngeheim \xc3\xa4\r\n"));
        QVERIFY(!f->consoleText().contains("geheim"));

        const QByteArray content = WindowFixture::soleSessionLog();
        QVERIFY(content.contains("Spieler) ?Thorin\n"));
        QVERIFY(!content.contains("geheim"));
    }

    // Each step is a chunk from the server, or with a leading ">" a line the player types. The
    // password answers only a password prompt in the newest line after the name the automatic
    // login sent in this connection.
    void thePasswordAnswersOnlyThePromptAfterItsOwnName_data()
    {
        QTest::addColumn<QByteArrayList>("steps");
        QTest::addColumn<bool>("everyByteApart");
        QTest::addColumn<QByteArray>("sent");
        const QByteArray both("Thorin\r\npw\r\n");
        const QByteArrayList normal{"Willkommen!\r\nName (neuer Spieler) ?", "Password: "};
        const QByteArrayList coloured{"Name (neuer \x1b[1mSpieler\x1b[0m) ?",
                                      "\x1b[1;33mPass\x1b[0mword: \x1b[0m"};
        QTest::newRow("the normal login") << normal << false << both;
        QTest::newRow("the normal login, every byte apart") << normal << true << both;
        QTest::newRow("coloured prompts") << coloured << false << both;
        QTest::newRow("coloured prompts, every byte apart") << coloured << true << both;
        QTest::newRow("the server echoes the name before its prompt")
            << QByteArrayList{"(Spieler) ?", "Thorin\r\nPassword:\r\n"} << false << both;
        QTest::newRow("a greeting before the name prompt")
            << QByteArrayList{"News: Password vergessen? Schreib den G\xc3\xb6ttern.\r\n",
                              "Name (neuer Spieler) ?", "Password: "}
            << false << both;
        QTest::newRow("a page after a manual login")
            << QByteArrayList{"Dein Name: ", ">Thorin", "Dein Passwort: ", ">handgetippt",
                              "Gandalf teilt dir mit: Password bitte nicht vergessen\r\n"}
            << false << QByteArray("Thorin\r\nhandgetippt\r\n");
        QTest::newRow("a password prompt without a name sent")
            << QByteArrayList{"Willkommen!\r\n", "Password: "} << false << QByteArray();
        QTest::newRow("a password prompt sent before the name arrived")
            << QByteArrayList{"(Spieler) ?Password: "} << false << QByteArray("Thorin\r\n");
        QTest::newRow("the marker in a line that is no longer the newest")
            << QByteArrayList{"(Spieler) ?", "Gandalf ruft: Password!\r\nWillkommen zur\xc3\xbc"
                                             "ck.\r\n"}
            << false << QByteArray("Thorin\r\n");
    }
    void thePasswordAnswersOnlyThePromptAfterItsOwnName()
    {
        QFETCH(QByteArrayList, steps);
        QFETCH(bool, everyByteApart);
        QFETCH(QByteArray, sent);
        WindowFixture::storeCredentials("Thorin", "pw");
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        QByteArray typed;
        for (const QByteArray& step : steps) {
            if (step.startsWith('>')) {
                f->enterCommand(QString::fromUtf8(step.mid(1)));
                typed += step.mid(1) + "\r\n";
                QVERIFY(f->server.waitForReceived(typed));
                continue;
            }
            const int shown = f->consoleText().size();
            if (everyByteApart) {
                f->server.sendChunked(step, 1, 5);
            } else {
                f->server.send(step);
            }
            QString text = QString::fromUtf8(step).replace("\r\n", "\n");
            text.remove(QRegularExpression("\x1b\\[[0-9;]*m"));
            QVERIFY(QTest::qWaitFor([&] { return f->consoleText().mid(shown).contains(text); }));
        }
        QVERIFY2(nothingMoreArrives(sent), f->server.received().constData());
    }

    void nothingIsSentWithoutAStoredPasswordOrWhenSwitchedOff_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("autologin");
        QTest::newRow("no password") << QString() << "1";
        QTest::newRow("switched off") << "pw"
                                      << "0";
    }
    void nothingIsSentWithoutAStoredPasswordOrWhenSwitchedOff()
    {
        QFETCH(QString, password);
        QFETCH(QString, autologin);
        WindowFixture::storeCredentials("Thorin", "pw");
        if (password.isEmpty()) {
            WindowFixture::writeSetting(SettingsKey::userGroup, "pass", "");
        }
        WindowFixture::writeSetting(SettingsKey::userGroup, "autologin", autologin);
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        f->server.send("(Spieler) ?\r\nPassword:");
        QVERIFY(nothingMoreArrives(QByteArray()));
    }

    void rulesOfTheLogin_data()
    {
        QTest::addColumn<QString>("autologin");
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("the prompts are matched case-sensitively")
            << "1" << QByteArrayList{"Name (neuer spieler) ?", "password: "} << QByteArray();
        QTest::newRow("only the value 1 switches it on")
            << "2" << QByteArrayList{"(Spieler) ?", "Password: "} << QByteArray();
        QTest::newRow("the password is sent once per connection, however often it is asked")
            << "1"
            << QByteArrayList{"(Spieler) ?", "Password: ", "Falsches Passwort!\r\n(Spieler) ?",
                              "Password: "}
            << QByteArray("Thorin\r\npw\r\n");
    }
    void rulesOfTheLogin()
    {
        QFETCH(QString, autologin);
        QFETCH(QByteArrayList, chunks);
        QFETCH(QByteArray, sent);
        WindowFixture::storeCredentials("Thorin", "pw");
        WindowFixture::writeSetting(SettingsKey::userGroup, "autologin", autologin);
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        for (const QByteArray& chunk : chunks) {
            QVERIFY(sendAndWaitForIt(chunk));
        }
        QVERIFY2(nothingMoreArrives(sent), f->server.received().constData());
    }

    void promptsSplitAcrossReadsAreRecognised()
    {
        WindowFixture::storeCredentials("Thorin", "pw");
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        f->server.sendChunked("Name (neuer Spieler) ?", 5, 60);
        QVERIFY(f->server.waitForReceived("Thorin\r\n"));
        f->server.sendChunked("Pass\xc3\xa4 Password:", 3, 60);
        QVERIFY(f->server.waitForReceived("Thorin\r\npw\r\n"));
        QVERIFY(nothingMoreArrives("Thorin\r\npw\r\n"));
    }

    void aStoredPasswordThatDoesNotDecryptIsNotSent_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("pass");
        // Made with another installation key: it decrypts to bytes nobody typed.
        QTest::newRow("another installation key") << "00112233445566778899aabbccddeeff"
                                                  << "abcdefghijklmnopqrstuvwxyz012345"
                                                     "9K3xq0jPw1n2b5mZ7rT4eA==";
        // Damaged: these decrypt to nothing at all.
        QTest::newRow("shorter than the prefix") << QString() << "abc";
        QTest::newRow("the Base64 part cut") << QString()
                                             << "abcdefghijklmnopqrstuvwxyz012345"
                                                "9K3xq0jP";
    }
    void aStoredPasswordThatDoesNotDecryptIsNotSent()
    {
        QFETCH(QString, key);
        QFETCH(QString, pass);
        WindowFixture::storeCredentials("Thorin", "pw");
        if (!key.isEmpty()) {
            WindowFixture::writeSetting(SettingsKey::userGroup, "key", key);
        }
        WindowFixture::writeSetting(SettingsKey::userGroup, "pass", pass);
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        f->server.send("(Spieler) ?");
        QVERIFY(f->server.waitForReceived("Thorin\r\n"));
        // The message comes while a character is half received; it stays whole.
        f->server.send("Password: \xc3");
        QTRY_VERIFY(f->consoleText().contains("Passwort"));
        f->server.send("\xa4 Password: ");
        QTRY_VERIFY(f->consoleText().endsWith("eingeben.\n\xc3\xa4 Password: "));
        QVERIFY(nothingMoreArrives("Thorin\r\n"));
        QCOMPARE(f->consoleText().count(
                     "\n<Vexto> Das gespeicherte Passwort lässt sich nicht lesen; bitte in den "
                     "Einstellungen (Strg+S) neu eingeben.\n"),
                 1);
    }

    void theNameIsLoggedWhileTheServerEchoes()
    {
        WindowFixture::storeCredentials("Thorin", "geheim");
        f = std::make_unique<WindowFixture>();
        f->checkBox("cbLog")->setChecked(true);
        QVERIFY(f->connectToServer());
        f->server.send(bytes("%FF%FB%01Name (neuer Spieler) ?"));
        QVERIFY(f->server.waitForReceived(bytes("%FF%FD%01Thorin\r\n")));
        f->server.send("Password: ");
        QVERIFY(f->server.waitForReceived("Thorin\r\ngeheim\r\n"));
        const QByteArray content = WindowFixture::soleSessionLog();
        QVERIFY2(content.contains("Spieler) ?Thorin\n"), content.constData());
        QVERIFY(!content.contains("geheim"));
    }

    void onlyAPlayerDisconnectRearmsTheLogin()
    {
        WindowFixture::storeCredentials("Thorin", "pw");
        f = std::make_unique<WindowFixture>();
        const auto login = [this] {
            return sendAndWaitForIt("(Spieler) ?") && sendAndWaitForIt("Password: ");
        };
        QVERIFY(f->connectToServer());
        QVERIFY(login());
        QVERIFY(f->server.waitForReceived("Thorin\r\npw\r\n"));

        // The server ends the session: the next connection is not logged in.
        f->server.closeClient();
        QTRY_COMPARE(f->connectButton()->text(), QString("Verbinde"));
        f->server.clearReceived();
        QVERIFY(f->connectToServer());
        QVERIFY(login());
        QVERIFY(nothingMoreArrives(QByteArray()));

        // The player ends it with the button: the next connection is.
        QTest::mouseClick(f->connectButton(), Qt::LeftButton);
        QVERIFY(f->server.waitForDisconnect());
        QTRY_COMPARE(f->connectButton()->text(), QString("Verbinde"));
        f->server.clearReceived();
        QVERIFY(f->connectToServer());
        QVERIFY(login());
        QVERIFY(f->server.waitForReceived("Thorin\r\npw\r\n"));
    }
};

QTEST_MAIN(AutologinTest)
#include "AutologinTest.moc"
