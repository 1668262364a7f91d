/*
 * Runs one GameSession over a real local socket against a fake game server and compares what it
 * announces, sends and logs. Server text and client messages are gathered in one running string,
 * so the tests can check wording as well as order. Around every test and data row, init() builds
 * new settings and a new session, and cleanup() ends the session before it clears the bytes the
 * server has received. Waiting runs the event loop, so a test has to wait for one step to show its
 * effect before it starts the next.
 */
#include "Bytes.h"
#include "FakeGameServer.h"

#include "session/GameSession.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsModel.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

// Depends on the working directory of the test run; init() deletes this folder with all its
// contents.
QString logFolder()
{
    return QDir::currentPath() + QStringLiteral("/logs");
}

// Anything but exactly one log gives an empty array. A check that a word is absent would pass on
// that, so a test also needs a check for text that must be there.
QByteArray soleLog()
{
    const QStringList logs = QDir(logFolder()).entryList({QStringLiteral("*.log")}, QDir::Files);
    if (logs.size() != 1) {
        qWarning("expected one session log, found %d", int(logs.size()));
        return QByteArray();
    }
    QFile log(logFolder() + QLatin1Char('/') + logs.first());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

} // namespace

// A session on its own, without a window, against the fake game server: what it shows is
// what it announces.
class GameSessionTest : public QObject
{
    Q_OBJECT

private:
    // One server serves all tests. Members are destroyed in reverse order, so the session goes
    // before the settings it was given by reference, and the server goes last.
    FakeGameServer server;
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<GameSession> session;
    // Everything announced, in order: the server's text as it is, the client's own in [ ].
    QString shown;

    // Needs `settings` to be set, since the session is built on a reference to it. Both signals
    // write to the same string, which keeps their relative order.
    void makeSession()
    {
        session = std::make_unique<GameSession>(*settings);
        connect(session.get(), &GameSession::textArrived, this,
                [this](const QString& text) { shown += text; });
        connect(session.get(), &GameSession::clientMessage, this,
                [this](const QString& text) { shown += '[' + text + ']'; });
    }
    // Waits for both ends: the server must have its client and the session must report the
    // connected state. Otherwise a test could send before one side is ready.
    bool connectPlain()
    {
        session->connectTo(QStringLiteral("127.0.0.1"), server.port(), false);
        return server.waitForClient() && QTest::qWaitFor([this] {
                   return session->state() == QAbstractSocket::ConnectedState;
               });
    }
    // Searches everything shown since init(), so text that was already there earlier satisfies it
    // at once.
    bool shows(const QString& text)
    {
        return QTest::qWaitFor([&] { return shown.contains(text); });
    }
    // The stored value is what encrypt() returns, not the password as typed. Tests call this
    // before they connect, so the login is in place when the first prompt comes.
    void storeCredentials(const QString& name, const QString& password)
    {
        settings->setAutologin(true);
        settings->setLogin(name);
        settings->setStoredPassword(PasswordStore(*settings).encrypt(password));
    }
    // Whether the server got exactly `expected` and nothing more: a line the player sends after
    // the server's last text goes out behind any answer to it.
    bool nothingMoreArrives(const QByteArray& expected)
    {
        // The leading line end closes a prompt that is still open, so "weiter" stands on a line of
        // its own. Once it is shown, the session has taken in all the text before it.
        server.send("\r\nweiter\r\n");
        if (!shows(QStringLiteral("weiter\n"))) {
            return false;
        }
        session->sendPlayerCommand(QStringLiteral("ende"));
        // Compares everything since the last clearReceived(), not just the newest bytes: for
        // "Thorin\r\n" the server must hold "Thorin\r\nende\r\n", and for an empty expectation
        // just "ende\r\n".
        return server.waitForReceived("ende\r\n") && server.received() == expected + "ende\r\n";
    }

private slots:
    void init()
    {
        // The old file goes first and the defaults are filled in before the model is constructed,
        // so no setting of an earlier test carries over.
        QFile::remove(settingsFilePath());
        SettingsModel::fillInDefaults();
        // Emptied for each test, because soleLog() accepts one log file only.
        QDir(logFolder()).removeRecursively();
        QDir().mkpath(logFolder());
        settings = std::make_unique<SettingsModel>();
        shown.clear();
        makeSession();
    }
    void cleanup()
    {
        // The session has to go first: its end is what closes the connection the server then waits
        // for. The received bytes are cleared last, so that nothing of this connection counts in
        // the next test.
        session.reset();
        if (server.hasClient()) {
            QVERIFY(server.waitForDisconnect());
        }
        server.clearReceived();
    }

    void aSessionAnnouncesItsStatesAndTheServersTextWhole()
    {
        // Both spies are set up before connecting, so they also record the signals of the
        // connection attempt.
        QSignalSpy states(session.get(), &GameSession::stateChanged);
        QSignalSpy security(session.get(), &GameSession::securityChanged);
        QVERIFY(connectPlain());
        QVERIFY(shows(QStringLiteral("[\n<Vexto> Verbunden zu 127.0.0.1 127.0.0.1:%1, "
                                     "unverschlüsselt]")
                          .arg(server.port())));
        QCOMPARE(security.count(), 1);
        QCOMPARE(security.at(0).at(0).toString(), QString("unverschlüsselt"));

        // Every byte in a read of its own: no piece holds half a letter or half a sequence.
        QStringList pieces;
        // `shown` holds the joined text only; this second connection keeps the borders between the
        // pieces.
        connect(session.get(), &GameSession::textArrived, this,
                [&](const QString& text) { pieces << text; });
        // The literal is broken before the "e" because a hex escape takes every hex digit that
        // follows: "\x9fe" would be read as one escape.
        server.sendChunked("Gr\xc3\xbc\xc3\x9f"
                           "e \x1b[31mrot\x1b[0m\r\n",
                           1, 5);
        QVERIFY(shows(QStringLiteral("Grüße \x1b[31mrot\x1b[0m\n")));
        // With a single piece the check for cut sequences below would prove nothing.
        QVERIFY(pieces.size() > 1);
        // Matches an escape that does not open a complete colour change, or a replacement
        // character. "\x1b[3" at the end of a piece matches, "\x1b[31m" does not.
        const QRegularExpression cut(QStringLiteral("\x1b(?!\\[[0-9;]*m)|\uFFFD"));
        for (const QString& piece : pieces) {
            QVERIFY2(!cut.match(piece).hasMatch(), qPrintable(piece));
        }

        server.closeClient();
        QTRY_COMPARE(session->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(shown.endsWith("[\n<Vexto> Trenne Verbindung][\n<Vexto> Getrennt]"));
        QCOMPARE(states.last().at(0).value<QAbstractSocket::SocketState>(),
                 QAbstractSocket::UnconnectedState);
        // After the connection ends, the last security text is empty, which takes back the
        // "unverschlüsselt" from above.
        QCOMPARE(security.last().at(0).toString(), QString());
    }

    void aFailedAttemptSaysWhyBeforeItSaysDisconnected()
    {
        // Port 0 lets the system pick a free port. Closing the probe leaves that number with no
        // listener, so the attempt is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        session->connectTo(QStringLiteral("127.0.0.1"), closedPort, false);
        // Waits for the last message, so the reason must already be in the text when the order is
        // checked.
        QVERIFY(shows(QStringLiteral("Getrennt]")));
        QVERIFY2(shown.endsWith(QStringLiteral("[\n<Vexto> Fehler: Verbindung abgelehnt, auf Port "
                                               "%1 antwortet kein Server][\n<Vexto> Getrennt]")
                                    .arg(closedPort)),
                 qPrintable(shown));
    }

    // The name at its prompt, the password at the prompt after it, each once; the log keeps
    // the text and the name but neither password, nor what the player types while the server
    // echoes.
    void theLoginAnswersItsPromptsAndTheLogNeverHoldsAPassword()
    {
        storeCredentials(QStringLiteral("Thorin"), QStringLiteral("geheim"));
        session->setLogging(true);
        QVERIFY(connectPlain());
        // No line end follows the prompt: the name has to go out while the line is still open.
        server.send("Willkommen!\r\nName (neuer Spieler) ?");
        QVERIFY(server.waitForReceived("Thorin\r\n"));
        server.send("Password: ");
        QVERIFY(server.waitForReceived("Thorin\r\ngeheim\r\n"));
        // The second password prompt must stay unanswered; nothingMoreArrives() would find a
        // repeated password in front of "ende".
        server.send("Password: ");
        QVERIFY(nothingMoreArrives("Thorin\r\ngeheim\r\n"));

        QSignalSpy echo(session.get(), &GameSession::serverEchoChanged);
        server.send(bytes("Neues Passwort: %FF%FB%01"));
        // The line must not be typed before the session has noticed the echo, or it would count as
        // ordinary input and belong in the log.
        QVERIFY(echo.wait());
        QCOMPARE(echo.at(0).at(0).toBool(), true);
        session->sendPlayerCommand(QStringLiteral("anderes"));
        QVERIFY(server.waitForReceived("anderes\r\n"));
        // Logging ends before the file is read back.
        session->setLogging(false);

        const QByteArray log = soleLog();
        // The server never sent "Thorin" itself, so the log must take the name from the session's
        // own answer. This check also fails on the empty result of soleLog(), which the negative
        // checks below would let through.
        QVERIFY2(log.contains("Willkommen!\nName (neuer Spieler) ?Thorin\nPassword: "),
                 log.constData());
        QVERIFY(log.contains("Verbunden zu"));
        QVERIFY(log.contains("weiter\nende\n"));
        QVERIFY(!log.contains("geheim"));
        QVERIFY(!log.contains("anderes"));
    }

    // The session hears of every change of the settings; what was switched off sends nothing.
    void theLoginFollowsTheSettingsAsTheyChange_data()
    {
        // `change` names the setting to switch off once connected, and `sent` is all that the name
        // prompt may then bring out.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing changed") << "" << QByteArray("Thorin\r\n");
        QTest::newRow("autologin off") << "autologin" << QByteArray();
        // Without a password not even the name is sent: the login needs all three settings.
        QTest::newRow("password cleared") << "pass" << QByteArray();
        QTest::newRow("name cleared") << "login" << QByteArray();
    }
    void theLoginFollowsTheSettingsAsTheyChange()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, sent);
        storeCredentials(QStringLiteral("Thorin"), QStringLiteral("pw"));
        QVERIFY(connectPlain());
        // The change falls between connecting and the prompt, so a login copied at connect time
        // would still send the name and fail here.
        if (change == QLatin1String("autologin")) {
            settings->setAutologin(false);
        } else if (change == QLatin1String("pass")) {
            settings->setStoredPassword(QString());
        } else if (change == QLatin1String("login")) {
            settings->setLogin(QString());
        }
        server.send("Name (neuer Spieler) ?");
        QVERIFY(nothingMoreArrives(sent));
    }
};

// Sockets and timed waits need an application object with an event loop, but no window system.
QTEST_GUILESS_MAIN(GameSessionTest)
#include "GameSessionTest.moc"
