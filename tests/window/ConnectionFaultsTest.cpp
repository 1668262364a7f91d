/*
 * Takes the client through sessions with cut-off, endless, split or unread data and checks what
 * the console, the log files and the server end up with. Several tests provoke a fault, wait for
 * its end with waitForDisconnected and then call expectNormalSession, which connects again and
 * checks one complete exchange, so that state left over from the fault shows. init removes the log
 * directory and renews the settings before each test, since tests pick or count log files. Windows
 * and servers are local to each test, because how long they live is part of what is tried out.
 */
#include "Bytes.h"
#include "WindowFixture.h"
#include "Wine.h"

#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "window/Vexto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

#ifdef VEXTO_HAS_DEMO_WORLD
#include "DemoServer.h"
#endif

namespace {

// A lower limit, not an exact size: the generator adds whole pieces until the total reaches it.
constexpr int floodBytes = 300 * 1024;

// Umlauts, colours and the name prompt of the automatic login.
const QByteArray splitSample("\x1b[1;33mDer Marktplatz von Eldrakar\x1b[0m\r\n"
                             "Gr\xc3\xbc\xc3\x9f"
                             "e, \x1b[32mWanderer\x1b[0m! \xe2\x82\xac\r\n"
                             "\x1b[0;36mName (neuer Spieler) ?");

// A file that cannot be opened gives an empty array, so a missing log shows up as a failed
// comparison in the caller.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the last name in sorted order, which is the newest file as long as log names sort by time.
// Without any log it returns an empty string. The path is relative to the current directory, the
// same place that init clears.
QString newestLog()
{
    const QStringList logs =
        QDir("logs").entryList({"*.log"}, QDir::Files, QDir::Name | QDir::Reversed);
    return logs.isEmpty() ? QString() : "logs/" + logs.first();
}
// Far longer than the usual five seconds, because the whole flood has to be worked through before
// the end of the connection is seen.
constexpr int floodTimeoutMs = 120000;

// Bytes a broken or hostile server might send: invalid UTF-8, stray ESC and IAC, unfinished
// sub-negotiations, NUL, CR and LF in odd places, and some plain text between them.
QByteArray floodOfBytes(quint32 seed)
{
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator random(seed);
    const auto byte = [&random] { return static_cast<char>(random.bounded(256)); };
    QByteArray flood;
    while (flood.size() < floodBytes) {
        // Eight kinds of piece are equally likely. They follow one another without separators, so
        // one piece often ends up inside a sequence that an earlier one left open.
        switch (random.bounded(8)) {
        case 0:
            for (int n = random.bounded(1, 64); n > 0; --n) {
                flood += byte();
            }
            break;
        case 1: {
            // Characters cut off after their first bytes, continuation bytes without a start, an
            // overlong form and a surrogate: a strict UTF-8 decoder accepts none of them as a
            // character.
            static const char* const brokenUtf8[] = {"\xc3",     "\xe2\x82", "\x80\x80",
                                                     "\xf0\x9f", "\xc0\xaf", "\xed\xa0\x80"};
            flood += brokenUtf8[random.bounded(6)];
            break;
        }
        case 2:
            flood += '\x1b';
            // Half of the time ESC stays alone. Otherwise a colour-like sequence such as "ESC[33;"
            // begins without its final letter, so whatever comes next is read as its continuation.
            if (random.bounded(2)) {
                flood +=
                    "[" + QByteArray::number(random.bounded(120)) + (random.bounded(2) ? ";" : "");
            }
            break;
        case 3:
            // IAC followed by a random byte, which may be a real telnet command, an unknown one or
            // a second IAC.
            flood += '\xff';
            flood += byte();
            break;
        case 4:
            flood += QByteArray(random.bounded(1, 4), '\0');
            break;
        case 5:
            flood += random.bounded(2) ? '\r' : '\n';
            break;
        case 6:
            flood += "Der Wind weht \xc3\xbc"
                     "ber die H\xc3\xb6hen. ";
            break;
        default:
            // Opens a sub-negotiation with a random option and up to 19 random bytes, but adds no
            // IAC SE, so the end is left to chance.
            flood += "\xff\xfa";
            flood += byte();
            for (int n = random.bounded(20); n > 0; --n) {
                flood += byte();
            }
            break;
        }
    }
    return flood;
}

} // namespace

// The whole client against a fake server that misbehaves: connections that end at the worst
// moment, attempts that fail, floods of garbage, and a window closed mid-session.
class ConnectionFaultsTest : public QObject
{
    Q_OBJECT

private:
    // After a fault, a new connection must be a normal session: negotiation, text, a command.
    static void expectNormalSession(WindowFixture& f)
    {
        // Cleared before connecting, so that the exact comparison at the end covers this session
        // alone. A failed check in this helper returns only from the helper: the test is marked as
        // failed, yet the caller runs on.
        f.server.clearReceived();
        QVERIFY(f.connectToServer());
        // The server asks for the terminal type (DO, answered by WILL) and then requests the name
        // in a sub-negotiation. A decoder still stuck in the previous session's sequence would
        // swallow these first bytes and no answer would come.
        f.server.send(bytes("%FF%FD%18"));
        QVERIFY(f.server.waitForReceived(bytes("%FF%FB%18")));
        f.server.send(bytes("%FF%FA%18%01%FF%F0"));
        QVERIFY(f.server.waitForReceived(bytes("BrandorTerminal%FF%F0")));
        f.server.send("Willkommen, Gr\xc3\xbc\xc3\x9f"
                      "e!\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("Willkommen, Grüße!\n"));
        f.enterCommand("schau");
        QVERIFY(f.server.waitForReceived("schau\r\n"));
        // Compares everything received, in order: a reply held back from the old session, or one
        // sent twice, would fail here although each wait above succeeded.
        QCOMPARE(escaped(f.server.received()),
                 escaped(bytes("%FF%FB%18%FF%FA%18%00BrandorTerminal%FF%F0schau\r\n")));
    }
    static void waitForDisconnected(WindowFixture& f, int timeoutMs = 5000)
    {
        // The button reads "Verbinde" again once the window regards the connection as over. The
        // notice must by then be the very last text, so nothing may be printed after it.
        QTRY_COMPARE_WITH_TIMEOUT(f.connectButton()->text(), QString("Verbinde"), timeoutMs);
        QVERIFY(f.consoleText().endsWith("\n<Vexto> Getrennt\n"));
    }

private slots:
    void initTestCase()
    {
        // QSKIP in initTestCase skips the whole class, so no test opens a window when the build
        // would ask a remote host for news.
        if (!WindowFixture::newsStaysLocal()) {
            QSKIP("configure the test build with a loopback VEXTO_WEB_HOST (tools/test does)");
        }
    }
    void init()
    {
        WindowFixture::freshSettingsFile();
        // Tests pick the newest log or expect exactly one, so files from earlier tests must be
        // gone.
        QDir(QDir::currentPath() + "/logs").removeRecursively();
    }

    void aServerCloseInsideASequenceLeavesTheNextSessionClean_data()
    {
        QTest::addColumn<QByteArray>("fragment");
        // Each fragment stops inside a sequence, so the decoder is waiting for more when the
        // connection ends. The two terminal type rows differ by one byte: the second has the IAC
        // of the closing pair but not its SE.
        QTest::newRow("escape sequence") << bytes("%1B[1;");
        QTest::newRow("telnet command") << bytes("%FF");
        QTest::newRow("terminal type request") << bytes("%FF%FA%18%01");
        QTest::newRow("terminal type request at its end") << bytes("%FF%FA%18%01%FF");
        QTest::newRow("utf-8 character") << bytes("%C3");
    }
    void aServerCloseInsideASequenceLeavesTheNextSessionClean()
    {
        QFETCH(QByteArray, fragment);
        // The same window serves both sessions. A new one would start with empty decoders and
        // prove nothing about what the first session left behind.
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QVERIFY(f.connectToServer());
        // The fragment is the last thing sent before the close, so no later byte can complete it.
        f.server.send("erste Sitzung\r\n" + fragment);
        f.server.closeClient();
        QVERIFY(f.server.waitForDisconnect());
        waitForDisconnected(f);
        QVERIFY(f.consoleText().contains("erste Sitzung\n"));

        expectNormalSession(f);
        // Connecting again must not clear the console: the text of the first session is still
        // there.
        QVERIFY(f.consoleText().contains("erste Sitzung\n"));
    }

    void aFailedAttemptNamesItsReasonBeforeGetrennt_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        // PORT in the row above is a placeholder, since the port is known only once the test runs;
        // the test body puts the number in.
        QTest::newRow("refused")
            << "127.0.0.1"
            << "\n<Vexto> Fehler: Verbindung abgelehnt, auf Port PORT antwortet "
               "kein Server\n";
        // Qt rejects a name with an empty label before any lookup: no query leaves the machine.
        QTest::newRow("invalid host name") << "kein..host"
                                           << "\n<Vexto> Fehler: Host kein..host nicht gefunden\n";
    }
    void aFailedAttemptNamesItsReasonBeforeGetrennt()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        // Whatever is not an IP address would go to name resolution. An empty result of toAce
        // means Qt cannot encode the name, so a new row with a valid host name fails here before
        // anything is looked up.
        if (QHostAddress(address).isNull()) {
            QVERIFY2(QUrl::toAce(address).isEmpty(), "this name would be looked up");
        }
        // Listening on port 0 lets the system pick a free port. Once the probe is closed nobody
        // listens there, so a connection to it is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();

        WindowFixture f;
        f.checkBox("cbTLS")->setChecked(false);
        f.address()->setText(address);
        f.port()->setValue(closedPort);
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        waitForDisconnected(f);
        reason.replace("PORT", QString::number(closedPort));
        // The text has to end with reason and notice in this order; the last 200 characters are
        // printed if it does not.
        QVERIFY2(f.consoleText().endsWith(reason + "\n<Vexto> Getrennt\n"),
                 qPrintable(f.consoleText().right(200)));
        QCOMPARE(f.window().statusBar()->currentMessage(), QString("Getrennt"));

        // The reason belongs to its attempt: a later connection and a normal close show none.
        QVERIFY(f.connectToServer());
        f.server.closeClient();
        waitForDisconnected(f);
        QVERIFY(f.consoleText().endsWith("Trenne Verbindung\n\n<Vexto> Getrennt\n"));
        // The same window has now seen a failed attempt and a normal close, so a reason kept from
        // the first would be counted twice.
        QCOMPARE(f.consoleText().count("Fehler"), 1);
    }

    // A window title or device string the server begins and never ends: once the server has
    // gone quiet, what came after it shows, the prompt too, and the session goes on normally.
    void aSequenceTheServerNeverEndsHidesTheTextAfterItOnlyBriefly_data()
    {
        QTest::addColumn<QByteArray>("opening");
        QTest::newRow("window title") << QByteArray("\x1b]0;Titel ohne Ende ");
        QTest::newRow("device string") << QByteArray("\x1bP1$q");
    }

    void aSequenceTheServerNeverEndsHidesTheTextAfterItOnlyBriefly()
    {
        QFETCH(QByteArray, opening);
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QVERIFY(f.connectToServer());
        QByteArray lines;
        for (int n = 1; n <= 20; ++n) {
            // These lines arrive inside the unfinished sequence and are at first taken for part of
            // it.
            lines += "Zeile " + QByteArray::number(n) + "\r\n";
        }
        f.server.send("vor dem Titel\r\n" + opening + lines + "Name (neuer Spieler) ?");
        // The line end in "Zeile 1\n" keeps "Zeile 10" from matching. The long limit leaves room
        // for the quiet time after which the client gives the sequence up.
        QTRY_VERIFY_WITH_TIMEOUT(f.consoleText().contains("Zeile 1\n"), 20000);
        // Checked without another wait: once the first held line shows, the rest up to the prompt
        // must be there as well.
        QVERIFY(f.consoleText().contains("Zeile 20\nName (neuer Spieler) ?"));
        QVERIFY(f.consoleText().contains("vor dem Titel\n"));

        f.server.send("\r\nweiter\r\n");
        // Later text continues right behind the prompt, so the decoder has left the sequence and
        // nothing is held back or shown twice.
        QTRY_VERIFY(f.consoleText().endsWith("Name (neuer Spieler) ?\nweiter\n"));
    }

    void aFloodOfGarbageIsSurvivedAndTheNextSessionIsNormal()
    {
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QVERIFY(f.connectToServer());
        f.server.send("vor der Flut\r\n");
        // Waited for before the flood starts, so the line is known to be on the console and its
        // presence afterwards shows that no garbage sequence erased it.
        QTRY_VERIFY(f.consoleText().contains("vor der Flut\n"));
        f.server.send(floodOfBytes(20240515));
        f.server.closeClient();
        QVERIFY(f.server.waitForDisconnect(floodTimeoutMs));
        waitForDisconnected(f, floodTimeoutMs);
        QVERIFY(f.consoleText().contains("vor der Flut\n"));

        expectNormalSession(f);
    }

    void textSplitAtAnyByteShowsAndLogsLikeTheWhole()
    {
        // With automatic login on, the prompt at the end of the sample makes the client send the
        // name, so each run also tests that a prompt cut in two is recognised. The password
        // setting holds the encrypted form.
        WindowFixture::writeSetting(SettingsKey::userGroup, "autologin", "1");
        WindowFixture::writeSetting(SettingsKey::userGroup, "login", "Thorin");
        WindowFixture::writeSetting(SettingsKey::userGroup, "pass", PasswordStore().encrypt("pw"));
        WindowFixture f;
        QCheckBox* log = f.checkBox("cbLog");
        // The whole twice (the first leaves the console in the state every later run starts
        // in), one run per split position, and one with every byte a read of its own.
        QList<QList<int>> runs{{}, {}};
        // Cuts run from 1 to size - 1, strictly inside the sample, so no piece is ever empty.
        for (int cut = 1; cut < splitSample.size(); ++cut) {
            runs.append({cut});
        }
        QList<int> everyByte;
        for (int cut = 1; cut < splitSample.size(); ++cut) {
            everyByte.append(cut);
        }
        runs.append(everyByte);

        QString wholeDocument;
        QByteArray wholeLog;
        for (int run = 0; run < runs.size(); ++run) {
            const QList<int>& cuts = runs.at(run);
            f.server.clearReceived();
            QVERIFY(f.connectToServer());
            // Removes the previous run and the connection messages, so that the documents of all
            // runs can be compared as a whole.
            f.console()->clear();
            QTest::qWait(2); // a log file of its own, named by the millisecond
            log->setChecked(true);
            int from = 0;
            // The sample's size is added as the last cut, so the remainder is sent too: a cut at 5
            // gives the bytes 0 to 4 and then the rest, and no cut at all gives a single piece.
            for (const int cut : cuts + QList<int>{splitSample.size()}) {
                f.server.send(splitSample.mid(from, cut - from));
                // The pause runs the event loop, so the window can read one piece before the next
                // is sent. It is shorter when every byte goes alone, as there are as many pauses
                // as bytes.
                QTest::qWait(cuts.size() > 1 ? 2 : 20);
                from = cut;
            }
            QVERIFY(f.server.waitForReceived("Thorin\r\n"));
            QTRY_VERIFY(f.consoleText().contains("Spieler) ?"));
            // HTML instead of plain text, so that a colour lost or shifted by the split counts as
            // a difference too.
            const QString document = f.console()->toHtml();
            const QByteArray logged = fileContent(newestLog());
            log->setChecked(false);
            QTest::mouseClick(f.connectButton(), Qt::LeftButton);
            QVERIFY(f.server.waitForDisconnect());
            QTRY_COMPARE(f.connectButton()->text(), QString("Verbinde"));

            // Runs 0 and 1 both store their result, so the second is the reference. Its log is
            // also compared with fixed bytes: no colour codes, plain LF line ends, and the name
            // that was sent after the prompt.
            if (run < 2) {
                wholeDocument = document;
                wholeLog = logged;
                QCOMPARE(logged, QByteArray("Der Marktplatz von Eldrakar\n"
                                            "Gr\xc3\xbc\xc3\x9f"
                                            "e, Wanderer! \xe2\x82\xac\n"
                                            "Name (neuer Spieler) ?Thorin\n"));
                continue;
            }
            const QString where = cuts.size() == 1 ? QString("split at %1").arg(cuts.first())
                                                   : QString("every byte apart");
            QVERIFY2(document == wholeDocument, qPrintable(where));
            QVERIFY2(logged == wholeLog, qPrintable(where + ": " + QString::fromUtf8(logged)));
        }
    }

    void aCommandTypedDuringAFloodLeavesAtOnce()
    {
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QVERIFY(f.connectToServer());
        QByteArray flood;
        int lines = 0;
        // The counter rises with each line added, so after the loop it is the number of lines and
        // the last one carries lines - 1.
        for (; flood.size() < 8 * 1024 * 1024; ++lines) {
            flood += "\x1b[1;3" + QByteArray::number(lines % 8) + "mZeile " +
                     QByteArray::number(lines) +
                     "\x1b[0m mit Text, der \xc3\xbc"
                     "ber den Bildschirm l\xc3\xa4uft.\r\n";
        }
        // The space after the number keeps a longer number with the same beginning from matching.
        const QString lastLine = QString("Zeile %1 ").arg(lines - 1);
        // Measured in text, not time: how far the flood got on the screen while the command
        // went out. Reading in slices shows a few chunks meanwhile; draining the socket first
        // shows all that had arrived, megabytes.
        constexpr int generousLinesMeanwhile = 10000;
        // Finds the last "Zeile " and reads the number behind it up to the next space: "Zeile 4711
        // mit Text" gives 4711. It returns -1 as long as no such line is shown.
        const auto lastShownLine = [&] {
            const QString text = f.consoleText();
            const int at = text.lastIndexOf("Zeile ");
            return at < 0 ? -1 : text.mid(at + 6, 12).section(' ', 0, 0).toInt();
        };
        f.server.send(flood);
        // Typed once the flood shows, not after a fixed time: a fast machine is done sooner.
        QTRY_VERIFY(lastShownLine() >= 1000);
        // Guards the premise: if the flood had already been shown in full, a quick command would
        // prove nothing.
        QVERIFY2(!f.consoleText().contains(lastLine), "the flood is over already");
        const int whenTyped = lastShownLine();
        f.enterCommand("schau");
        QVERIFY(f.server.waitForReceived("schau\r\n"));
        const int whenSent = lastShownLine();
        QVERIFY2(whenSent - whenTyped <= generousLinesMeanwhile,
                 qPrintable(QString("lines %1 to %2 were shown before the command left")
                                .arg(whenTyped)
                                .arg(whenSent)));
        // Letting the command through must not cost any text at the end: the last line still has
        // to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(f.consoleText().contains(lastLine), 60000);
    }

    void lfOnlyTextGivesOneParagraphPerLine()
    {
        WindowFixture f;
        QVERIFY(f.connectToServer());
        // Removes the messages from connecting, so that the whole console can be compared below.
        f.console()->clear();
        // Mixes LF, an empty line, LF followed by CR, and CRLF. The CR before "vier" must neither
        // add a line nor show up in the text.
        f.server.sendChunked("eins\nzwei\n\ndrei\n\rvier\r\nf\xc3\xbcnf", 3, 10);
        QTRY_VERIFY(f.consoleText().endsWith("fünf"));
        QCOMPARE(f.consoleText(), QString("eins\nzwei\n\ndrei\nvier\nfünf"));
        // Plain text shows a line break inside a paragraph as a line end too, so only the block
        // count proves that each line is a paragraph: five with text and the empty one.
        QCOMPARE(f.console()->document()->blockCount(), 6);
    }

    void aServerThatNeverReadsIsDisconnectedWithTheReason()
    {
        WindowFixture f;
        QVERIFY(f.connectToServer());
        f.server.stopReading();
        QByteArray requests; // DO NAWS, answered every time
        // Three bytes each, so one round sends 300,000 bytes. The replies pile up on the client's
        // side because the server no longer reads them.
        for (int i = 0; i < 100000; ++i) {
            requests += bytes("%FF%FD%1F");
        }
        // Stops as soon as the button no longer offers to disconnect. The limit of 100 rounds
        // keeps the test from running forever if the client never gives up.
        for (int round = 0; round < 100 && f.connectButton()->text() == "Trennen"; ++round) {
            f.server.send(requests);
            QTest::qWait(20);
        }
        waitForDisconnected(f);
        QVERIFY(f.consoleText().contains(
            "\n<Vexto> Fehler: der Server nimmt keine Daten mehr an, die Verbindung wurde "
            "beendet\n\n<Vexto> Getrennt\n"));
    }

    void aNewPlayerWithTheDefaultsReachesTheDemoWorldAndLogsIn()
    {
#ifndef VEXTO_HAS_DEMO_WORLD
        QSKIP("the demo world is built on POSIX systems only");
#else
        WindowFixture::writeSetting(SettingsKey::userGroup, "autologin", "1");
        WindowFixture::writeSetting(SettingsKey::userGroup, "login", "thorin");
        WindowFixture::writeSetting(SettingsKey::userGroup, "pass",
                                    PasswordStore().encrypt("geheim"));
        DemoServer world;
        // Port 0 leaves the choice to the system, so the real number has to be asked for
        // afterwards.
        QVERIFY(world.start(0));
        WindowFixture f;
        // The box is left as it starts, since the point is that a player who changes nothing but
        // address and port gets in, although this server offers no TLS.
        QVERIFY(f.checkBox("cbTLS")->isChecked());
        f.address()->setText("127.0.0.1");
        f.port()->setValue(world.serverPort());
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        // The demo world has no TLS: the name goes, the password is the player's to type.
        QTRY_VERIFY_WITH_TIMEOUT(f.consoleText().contains("<Vexto> Automatischer Login angehalten"),
                                 15000);
        f.enterCommand("geheim");
        QTRY_VERIFY(f.consoleText().contains("Willkommen in Eldrakar, Thorin!"));
        QVERIFY(f.consoleText().contains(
            "\n<Vexto> Der Server bietet kein TLS an, die Verbindung ist unverschlüsselt.\n"));
        // The world repeats the terminal name it was told, which shows that the negotiation worked
        // against a real server program as well.
        QVERIFY(f.consoleText().contains("Dein Terminal meldet sich als BrandorTerminal."));
        QVERIFY(!f.consoleText().contains("Getrennt"));
        f.enterCommand("info");
        QTRY_VERIFY(f.consoleText().contains("Thorin – Stufe 1"));
#endif
    }

    void closingTheWindowMidSessionIsClean_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("logging");
        // In this row nothing waits for the connection: the window is destroyed right after the
        // click on the button.
        QTest::newRow("while connecting") << false << false;
        QTest::newRow("while text is arriving") << true << false;
        QTest::newRow("while logging") << true << true;
    }
    void closingTheWindowMidSessionIsClean()
    {
        QFETCH(bool, connected);
        QFETCH(bool, logging);
        if (connected && runningUnderWine()) {
            QSKIP("open fault under Wine: the test's own server never hears that the closed window "
                  "reset the connection");
        }
        const QString logPath = QDir::currentPath() + "/logs";
        QVERIFY(QDir().mkpath(logPath));
        // Server and window are made separately here instead of through WindowFixture, because the
        // window has to be destroyed while the server lives on to notice it.
        FakeGameServer server;
        auto window = std::make_unique<Vexto>();
        window->show();
        // Looks the widgets up by object name, as there is no fixture to do it. The static casts
        // below rely on each name belonging to a widget of the stated type.
        const auto child = [&window](const char* name) {
            return window->findChild<QWidget*>(QString::fromLatin1(name));
        };
        const auto console = [&] {
            return static_cast<QTextBrowser*>(child("txtConsole"))->toPlainText();
        };
        static_cast<QCheckBox*>(child("cbTLS"))->setChecked(false);
        static_cast<QCheckBox*>(child("cbLog"))->setChecked(logging);
        static_cast<QLineEdit*>(child("txtAddr"))->setText("127.0.0.1");
        static_cast<QSpinBox*>(child("sbPort"))->setValue(server.port());
        QTest::mouseClick(static_cast<QPushButton*>(child("btConnect")), Qt::LeftButton);

        QByteArray logBefore;
        if (connected) {
            QVERIFY(server.waitForClient());
            server.send("Hallo\r\n");
            QTRY_VERIFY(console().endsWith("Hallo\n"));
            const QStringList logs = QDir(logPath).entryList({"*.log"}, QDir::Files);
            QCOMPARE(logs.size(), logging ? 1 : 0);
            if (logging) {
                QFile log(logPath + "/" + logs.first());
                QVERIFY(log.open(QIODevice::ReadOnly));
                // Remembers what is on disk while the session still runs, to compare it with the
                // file after the window is gone.
                logBefore = log.readAll();
                QVERIFY(logBefore.endsWith("Hallo\n"));
            }
            // More text is on its way while the window goes.
            server.send(QByteArray(64 * 1024, 'x') + "\r\n");
        }
        // Destroys the window without disconnecting first, so its destructor has to end whatever
        // is still going on.
        window.reset();
        QVERIFY(server.waitForDisconnect());
        // Gives a connection attempt that was still under way time to reach the server before the
        // check that no client is left.
        QTest::qWait(100);
        QVERIFY(!server.hasClient());
        if (logging) {
            const QStringList logs = QDir(logPath).entryList({"*.log"}, QDir::Files);
            QCOMPARE(logs.size(), 1);
            QFile log(logPath + "/" + logs.first());
            QVERIFY(log.open(QIODevice::ReadOnly));
            // The log may have grown by text that arrived later, so only its beginning is
            // compared: nothing already written may be lost or overwritten.
            QVERIFY(log.readAll().startsWith(logBefore));
        }

        // A second window in the same process must work normally, which would fail if the first
        // had left shared state behind.
        WindowFixture next;
        QVERIFY(QTest::qWaitForWindowActive(&next.window()));
        expectNormalSession(next);
    }
};

QTEST_MAIN(ConnectionFaultsTest)
#include "ConnectionFaultsTest.moc"
