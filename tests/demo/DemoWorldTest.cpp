/*
 * Plays players over real TCP connections against a small text world and checks the bytes that
 * come back. Most tests talk to a DemoServer created afresh for each test, while the last ones
 * start the built program as a separate process and judge its output and exit code. A player
 * gathers what arrives in one buffer, and waiting means running the event loop until that buffer
 * contains a given text. Old text therefore satisfies a new wait, so the buffer has to be cleared
 * before sending whenever the awaited text may already be in it.
 */
#include "Bytes.h"
#include "DemoServer.h"
#include "DemoSession.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <csignal>
#include <memory>

namespace {

// The server's opening bytes. A player waits for them before it sends terminalReply.
const QByteArray askTerminal = bytes("%FF%FD%18%FF%FA%18%01%FF%F0");
const QByteArray terminalReply = bytes("%FF%FB%18%FF%FA%18%00BrandorTerminal%FF%F0");
const QByteArray namePrompt = "Name (neuer Spieler) ?";
// Ends the answer to a game command, so its arrival is the sign that the answer is complete.
const QByteArray gamePrompt = "\r\n> ";

// A player on a plain socket that answers the negotiation by hand, as the client would.
class Player
{
public:
    explicit Player(quint16 port)
    {
        // Connected before connectToHost so that the opening bytes are collected too. Bytes arrive
        // only while the event loop runs, which the qWaitFor and qWait calls take care of.
        QObject::connect(&socket, &QTcpSocket::readyRead,
                         [this] { received.append(socket.readAll()); });
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

    bool waitFor(const QByteArray& text, int timeoutMs = 5000)
    {
        // Searches the whole buffer, not just what is new, and returns false once the timeout has
        // passed.
        return QTest::qWaitFor([&] { return received.contains(text); }, timeoutMs);
    }

    // Sends a line and returns what came back up to the next game prompt.
    QByteArray command(const QByteArray& line)
    {
        // The previous prompt is still in the buffer; without clearing, the wait below would end
        // at once and return the old answer.
        received.clear();
        socket.write(line + "\r\n");
        if (!waitFor(gamePrompt)) {
            // On a timeout the reply is a description of the failure, which callers show through
            // QVERIFY2 when the expected text is missing.
            return "(no prompt after " + line + "; got: " + received + ")";
        }
        return received;
    }

    // Goes through the dialogue in its fixed order, sending each reply only after its question has
    // arrived. It returns false at the first question that stays out, and leaves the player at the
    // first game prompt.
    bool logIn(const QByteArray& name = "gast")
    {
        if (!waitFor(askTerminal)) {
            return false;
        }
        socket.write(terminalReply);
        if (!waitFor(namePrompt)) {
            return false;
        }
        socket.write(name + "\r\n");
        if (!waitFor("Password: ")) {
            return false;
        }
        socket.write("demo\r\n");
        return waitFor(gamePrompt);
    }

    QTcpSocket socket;
    QByteArray received;
};

// Includes the colour sequences and the line end, so a match means the room's title line and not
// the same words in running text.
QByteArray titleLine(const char* title)
{
    return QByteArray("\x1b[1;31m") + title + "\x1b[0m\r\n";
}

} // namespace

class DemoWorldTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so no row sees a session or quest state left by
    // another.
    void init()
    {
        server = std::make_unique<DemoServer>();
        // Port 0 lets the system pick a free port; the tests read the real one from serverPort().
        QVERIFY(server->start(0));
    }
    void cleanup() { server.reset(); }

    void theWorldAsksForTheTerminalBeforeTheName()
    {
        Player player(server->serverPort());
        QVERIFY(player.waitFor(askTerminal));
        QVERIFY(player.received.startsWith(askTerminal));
        // The name has not been asked for yet, because nothing has answered the terminal request.
        QVERIFY(!player.received.contains(namePrompt));

        player.socket.write(terminalReply);
        QVERIFY(player.waitFor(namePrompt));
        // The player's buffer holds only what the server sent, so the server must have repeated
        // the reported terminal name.
        QVERIFY(player.received.contains("BrandorTerminal"));
    }

    void aClientThatNeverReportsItsTerminalIsStillAskedForItsName()
    {
        Player player(server->serverPort());
        // The player never replies, so the wait has to outlast the session's own terminalWaitMs;
        // the extra 5 seconds are slack.
        QVERIFY(player.waitFor(namePrompt, DemoSession::terminalWaitMs + 5000));
    }

    void thePasswordIsAskedForWhileTheClientDoesNotEcho()
    {
        Player player(server->serverPort());
        QVERIFY(player.waitFor(askTerminal));
        player.socket.write(terminalReply);
        QVERIFY(player.waitFor(namePrompt));

        player.received.clear();
        // A name of blanks only brings the name prompt again and no password prompt.
        player.socket.write("  \r\n");
        QVERIFY(player.waitFor(namePrompt));
        QVERIFY(!player.received.contains("Password"));

        player.socket.write("thorin\r\n");
        QVERIFY(player.waitFor("Password: "));
        QVERIFY(player.received.contains(bytes("%FF%FB%01Password: ")));

        player.received.clear();
        player.socket.write("geheim\r\n");
        QVERIFY(player.waitFor(gamePrompt));
        // The buffer was cleared just before the password was sent, so these bytes must be the
        // very first answer to it.
        QVERIFY(player.received.startsWith(bytes("%FF%FC%01")));
        QVERIFY(player.received.contains("Willkommen in Eldrakar, Thorin!"));
        QVERIFY(player.received.contains(titleLine("Marktplatz von Eldrakar")));
        QVERIFY(player.received.contains("Ausgänge: norden, osten, sueden, westen, unten."));
    }

    void walkingFollowsTheExits_data()
    {
        QTest::addColumn<QList<QByteArray>>("route");
        QTest::addColumn<QByteArray>("arrival");

        const QByteArray noWay = "In diese Richtung geht es nicht weiter.";
        QTest::newRow("north to the temple")
            << QList<QByteArray>{"norden"} << titleLine("Tempel der sieben Sterne");
        QTest::newRow("up the bell tower")
            << QList<QByteArray>{"norden", "oben"} << titleLine("Im Glockenturm");
        QTest::newRow("south-west to the forest")
            << QList<QByteArray>{"sueden", "suedwesten"} << titleLine("Am Waldrand");
        // From the market, "s" and "sw" lead to the forest edge as in the row above, and "no"
        // leads back to the gate.
        QTest::newRow("abbreviations")
            << QList<QByteArray>{"s", "sw", "no"} << titleLine("Am Südtor");
        QTest::newRow("down and back up")
            << QList<QByteArray>{"unten", "oben"} << titleLine("Marktplatz von Eldrakar");
        QTest::newRow("upper case")
            << QList<QByteArray>{"OSTEN"} << titleLine("Taverne „Zum goldenen Krug“");
        QTest::newRow("no exit that way") << QList<QByteArray>{"nordwesten"} << noWay;
        // Refused as a direction without an exit, not answered as an unknown command.
        QTest::newRow("keypad word with up") << QList<QByteArray>{"nordoben"} << noWay;
    }

    void walkingFollowsTheExits()
    {
        QFETCH(QList<QByteArray>, route);
        QFETCH(QByteArray, arrival);
        Player player(server->serverPort());
        QVERIFY(player.logIn());

        QByteArray answer;
        for (const QByteArray& step : route) {
            // Each call waits for the prompt, so a step is finished before the next is sent. Only
            // the last answer is kept and compared.
            answer = player.command(step);
        }
        QVERIFY2(answer.contains(arrival), answer.constData());
    }

    void commandsAnswerInGerman_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");

        QTest::newRow("schau") << QByteArray("schau") << titleLine("Marktplatz von Eldrakar");
        QTest::newRow("sag with umlauts")
            << QByteArray("sag Grüße, ihr Lieben!") << QByteArray("Du sagst: Grüße, ihr Lieben!");
        QTest::newRow("sag alone") << QByteArray("sag") << QByteArray("Was möchtest Du sagen?");
        QTest::newRow("i") << QByteArray("i") << QByteArray("Du trägst bei Dir:");
        QTest::newRow("ausruestung")
            << QByteArray("ausruestung") << QByteArray("Deine Ausrüstung:");
        QTest::newRow("info") << QByteArray("info") << QByteArray("Gast – Stufe 1");
        QTest::newRow("liste") << QByteArray("liste") << QByteArray("Deine Aufgaben:");
        QTest::newRow("fertigkeiten")
            << QByteArray("fertigkeiten") << QByteArray("Deine Fertigkeiten:");
        QTest::newRow("hilfe") << QByteArray("hilfe")
                               << QByteArray("Befehle in dieser kleinen Welt:");
        // The answer quotes the whole line, not just its first word.
        QTest::newRow("unknown") << QByteArray("tanze wild")
                                 << QByteArray("Mit „tanze wild“ kann ich leider nichts anfangen.");
    }

    void commandsAnswerInGerman()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);
        Player player(server->serverPort());
        QVERIFY(player.logIn());
        const QByteArray got = player.command(command);
        QVERIFY2(got.contains(answer), got.constData());
    }

    void everyLineEndsWithCrLf()
    {
        Player player(server->serverPort());
        QVERIFY(player.logIn());
        const QByteArray got = player.command("hilfe");
        // A bare line feed would raise the first count but not the second.
        QCOMPARE(got.count('\n'), got.count("\r\n"));
        // Keeps an empty answer from passing as 0 equals 0.
        QVERIFY(got.count("\r\n") > 5);
    }

    void aQuestIsTickedOnceItsRoomWasVisited()
    {
        Player player(server->serverPort());
        QVERIFY(player.logIn());
        QVERIFY(player.command("liste").contains("[ ] Steig auf den Glockenturm."));
        player.command("norden");
        player.command("oben");
        const QByteArray quests = player.command("liste");
        QVERIFY(quests.contains("[x] Steig auf den Glockenturm."));
        // Visiting one room must leave the other quest open.
        QVERIFY(quests.contains("[ ] Besuche den Waldrand"));
    }

    void aCommandSplitAcrossReadsWithTelnetBytesBetweenIsOneCommand()
    {
        Player player(server->serverPort());
        QVERIFY(player.logIn());
        player.received.clear();
        player.socket.write("nor");
        player.socket.write(bytes("%FF"));
        // The pauses let the pieces go out separately, so the server can meet the telnet sequence
        // cut after its first byte. Without that sequence, "nor", "de" and "n" make "norden",
        // which leads to the temple.
        QTest::qWait(50);
        player.socket.write(bytes("%FD%01de"));
        QTest::qWait(50);
        player.socket.write("n\r\n");
        QVERIFY(player.waitFor(titleLine("Tempel der sieben Sterne")));
    }

    void endeSaysGoodbyeAndClosesTheConnection()
    {
        Player player(server->serverPort());
        QVERIFY(player.logIn());
        player.received.clear();
        player.socket.write("ende\r\n");
        // The player never disconnects by itself, so the state shows that the other side ended the
        // connection.
        QVERIFY(QTest::qWaitFor(
            [&] { return player.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QVERIFY(player.received.contains("Auf Wiedersehen, Gast!"));
    }

    void twoPlayersHaveTheirOwnSessions()
    {
        Player first(server->serverPort());
        // Both are connected before either logs in; afterwards the first one's step north must not
        // move the second.
        Player second(server->serverPort());
        QVERIFY(first.logIn("erster"));
        QVERIFY(second.logIn("zweite"));
        QVERIFY(first.command("norden").contains(titleLine("Tempel der sieben Sterne")));
        QVERIFY(second.command("schau").contains(titleLine("Marktplatz von Eldrakar")));
        QVERIFY(second.command("info").contains("Zweite – Stufe 1"));
    }

    // The program itself: a player can log in on the port it prints.
    void theProgramServesOnThePortItPrints()
    {
        QProcess world;
        // The 60 second limit ends the program even if the test does not get to stop it.
        world.start(QStringLiteral(DEMO_WORLD_PROGRAM),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seconds"),
                     QStringLiteral("60")});
        QVERIFY(world.waitForStarted());
        const quint16 port = printedPort(world);
        QVERIFY(port != 0);
        {
            Player player(port);
            QVERIFY(player.logIn());
        }
        world.terminate();
        QVERIFY(world.waitForFinished(10000));
    }

    void theProgramStopsByItselfAfterItsTimeLimit()
    {
        QProcess world;
        world.start(QStringLiteral(DEMO_WORLD_PROGRAM),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seconds"),
                     QStringLiteral("1")});
        // Far longer than the limit of 1 second, to allow for a slow start.
        QVERIFY(world.waitForFinished(15000));
        QCOMPARE(world.exitStatus(), QProcess::NormalExit);
        QCOMPARE(world.exitCode(), 0);
    }

    void theProgramStopsCleanlyOnASignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }

    void theProgramStopsCleanlyOnASignal()
    {
        QFETCH(int, signal);
        QProcess world;
        world.start(QStringLiteral(DEMO_WORLD_PROGRAM),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seconds"),
                     QStringLiteral("60")});
        QVERIFY(world.waitForStarted());
        // Waiting for the printed port makes sure the program is up before the signal is sent.
        QVERIFY(printedPort(world) != 0);
        QCOMPARE(::kill(static_cast<pid_t>(world.processId()), signal), 0);
        QVERIFY(world.waitForFinished(10000));
        // A process killed by an unhandled signal would be reported as CrashExit, so this shows
        // that the program caught it and ended by itself.
        QCOMPARE(world.exitStatus(), QProcess::NormalExit);
        QCOMPARE(world.exitCode(), 0);
    }

    void aPortThatIsTakenIsAnError()
    {
        QProcess world;
        // The test's own server already holds this port, so the program must give up with exit
        // code 1 and a message on standard error.
        world.start(QStringLiteral(DEMO_WORLD_PROGRAM),
                    {QStringLiteral("--port"), QString::number(server->serverPort()),
                     QStringLiteral("--seconds"), QStringLiteral("10")});
        QVERIFY(world.waitForFinished(10000));
        QCOMPARE(world.exitCode(), 1);
        QVERIFY(world.readAllStandardError().contains("cannot listen"));
    }

private:
    // Reads the port from the program's first line of output. Returns 0 if no line arrives within
    // 10 seconds, or if it holds no address or no valid port number.
    static quint16 printedPort(QProcess& world)
    {
        QByteArray out;
        const bool printed = QTest::qWaitFor(
            [&] {
                // Each read takes away what it returns, and a line may come in pieces, so they are
                // joined.
                out += world.readAllStandardOutput();
                return out.contains('\n');
            },
            10000);
        if (!printed) {
            return 0;
        }
        const int colon = out.indexOf("127.0.0.1:");
        return colon < 0 ? 0 : out.mid(colon + 10, out.indexOf('\n') - colon - 10).toUShort();
    }

    std::unique_ptr<DemoServer> server;
};

// Runs the tests with an event loop but without a display.
QTEST_GUILESS_MAIN(DemoWorldTest)
#include "DemoWorldTest.moc"
