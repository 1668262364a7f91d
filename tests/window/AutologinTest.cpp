#include "WindowFixture.h"

#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "window/Vexto.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>

// The automatic login against the fake server: what is sent at which prompt, and when.
class AutologinTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;

    static void storeCredentials(const QString& name, const QString& password)
    {
        WindowFixture::writeSetting(SettingsKey::userGroup, "autologin", "1");
        WindowFixture::writeSetting(SettingsKey::userGroup, "login", name);
        PasswordStore store;
        WindowFixture::writeSetting(SettingsKey::userGroup, "pass", store.encrypt(password));
    }
    // Whether the server got exactly `expected` and nothing more: once the console shows a line
    // the server sent after everything else, any answer is on its way, and a line typed then
    // goes out behind it.
    bool nothingMoreArrives(const QByteArray& expected)
    {
        f->server.send("\r\nweiter\r\n");
        if (!QTest::qWaitFor([this] { return f->consoleText().endsWith("weiter\n"); }))
            return false;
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
        storeCredentials("Thorin", "geheim ä");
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

        const QStringList logs = QDir("logs").entryList({"*.log"}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log("logs/" + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray content = log.readAll();
        QVERIFY(content.contains("Spieler) ?Thorin\n"));
        QVERIFY(!content.contains("geheim"));
    }

    void bothPromptsInOneChunkGetNameThenPassword()
    {
        storeCredentials("Thorin", "pw");
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        f->server.send("Password? (Spieler) ?");
        QVERIFY(f->server.waitForReceived("Thorin\r\npw\r\n"));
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
        storeCredentials("Thorin", "pw");
        if (password.isEmpty())
            WindowFixture::writeSetting(SettingsKey::userGroup, "pass", "");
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
        storeCredentials("Thorin", "pw");
        WindowFixture::writeSetting(SettingsKey::userGroup, "autologin", autologin);
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        for (const QByteArray& chunk : chunks)
            QVERIFY(sendAndWaitForIt(chunk));
        QVERIFY2(nothingMoreArrives(sent), f->server.received().constData());
    }

    void aPromptSplitAcrossTwoReadsIsNotRecognised()
    {
        storeCredentials("Thorin", "pw");
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        f->server.sendChunked("(Spieler) ?", 5, 100);
        QVERIFY(nothingMoreArrives(QByteArray()));
    }

    void onlyAPlayerDisconnectRearmsTheLogin()
    {
        storeCredentials("Thorin", "pw");
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        f->server.send("(Spieler) ?Password");
        QVERIFY(f->server.waitForReceived("Thorin\r\npw\r\n"));

        // The server ends the session: the next connection is not logged in.
        f->server.closeClient();
        QTRY_COMPARE(f->connectButton()->text(), QString("Verbinde"));
        f->server.clearReceived();
        QVERIFY(f->connectToServer());
        f->server.send("(Spieler) ?Password");
        QVERIFY(nothingMoreArrives(QByteArray()));

        // The player ends it with the button: the next connection is.
        QTest::mouseClick(f->connectButton(), Qt::LeftButton);
        QVERIFY(f->server.waitForDisconnect());
        QTRY_COMPARE(f->connectButton()->text(), QString("Verbinde"));
        QVERIFY(f->connectToServer());
        f->server.send("(Spieler) ?Password");
        QVERIFY(f->server.waitForReceived("Thorin\r\npw\r\n"));
    }
};

QTEST_MAIN(AutologinTest)
#include "AutologinTest.moc"
