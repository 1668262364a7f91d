/*
 * Runs the client window against a scripted server and checks what the automatic login sends at
 * which prompt, and above all when it must stay silent. A test stores credentials and settings
 * first, then builds the window in f, connects, sends prompts and compares the bytes the server
 * received. As silence cannot be waited for, nothingMoreArrives() sends a line and a command
 * behind everything else and then compares the total. One test uses a real TinyMUX through a relay
 * that records the client's bytes.
 */
#include "WindowFixture.h"

#include "Bytes.h"
#include "TcpRelay.h"
#include "TinyMuxServer.h"

#include "settings/SettingsFile.h"
#include "window/Vexto.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// TinyMUX answers at the pace of its own event loop, and slower under a sanitizer.
constexpr int muxTimeoutMs = 20000;

// The lines a client sent, without its telnet negotiation, each ending in LF: once the
// server has agreed to binary transmission, the client ends its lines so itself.
QByteArray sentLines(const QByteArray& sent)
{
    constexpr char iac = '\xff';
    QByteArray text;
    for (int i = 0; i < sent.size(); ++i) {
        if (sent.at(i) != iac) {
            text += sent.at(i);
            continue;
        }
        // The cast is needed because char may be signed, and the comparisons with 0xff and the
        // like would then fail. A lone IAC at the end gives 0 and falls through to the last
        // branch.
        const quint8 command = i + 1 < sent.size() ? static_cast<quint8>(sent.at(i + 1)) : 0;
        if (command == 0xff) {
            text += iac;
            ++i;
        } else if (command == 0xfa) {
            // Moves to the SE of the closing pair; the loop's ++i then steps past it. Without an
            // end the rest of the data is dropped.
            const int end = sent.indexOf("\xff\xf0", i);
            i = end < 0 ? sent.size() : end + 1;
        } else if (command >= 0xfb && command <= 0xfe) {
            // A verb is three bytes long: two are skipped here and the third by the loop. In
            // %FF%FD%00 the zero is thus not taken for text.
            i += 2;
        } else {
            ++i;
        }
    }
    return text.replace("\r\n", "\n");
}

// Another player, on a plain socket of the test's own.
class RawPlayer
{
public:
    explicit RawPlayer(quint16 port)
    {
        // Connected before connectToHost() so that no data is missed. The connection itself is
        // made later, while the event loop runs, for instance during the wait in types().
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { heard += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    void type(const QByteArray& line) { socket.write(line + "\r\n"); }
    // Types a line and waits for the server's answer to it.
    bool types(const QByteArray& line, const QByteArray& answer)
    {
        // The search starts behind what has been heard so far, so an earlier "Limbo" or "You
        // paged" cannot pass for the new answer.
        const int from = heard.size();
        type(line);
        return QTest::qWaitFor([&] { return heard.indexOf(answer, from) >= 0; }, muxTimeoutMs);
    }

private:
    QTcpSocket socket;
    QByteArray heard;
};

} // namespace

// The automatic login against the fake server: what is sent at which prompt, and when.
class AutologinTest : public QObject
{
    Q_OBJECT

private:
    // Built inside each test, after the settings it is to read have been written, and destroyed in
    // cleanup(). Until then it is null, so the helpers below need a test that has built it.
    std::unique_ptr<WindowFixture> f;

    // Whether the server got exactly `expected` and nothing more: once the console shows a line
    // the server sent after everything else, any answer is on its way, and a line typed then
    // goes out behind it.
    bool nothingMoreArrives(const QByteArray& expected)
    {
        // The leading CR LF ends an open prompt, so that "weiter" stands on a line of its own.
        f->server.send("\r\nweiter\r\n");
        if (!QTest::qWaitFor([this] { return f->consoleText().endsWith("weiter\n"); })) {
            return false;
        }
        f->enterCommand("ende");
        // Waiting for "ende" would prove only that it came; the comparison of the total finds
        // anything sent before it. With "Thorin\r\n" expected, the server must hold exactly
        // "Thorin\r\nende\r\n".
        return f->server.waitForReceived("ende\r\n") &&
               f->server.received() == expected + "ende\r\n";
    }
    // Sends one chunk and waits until the console has shown it.
    bool sendAndWaitForIt(const QByteArray& chunk)
    {
        // Prompts such as "Password: " are sent more than once, so only text behind the earlier
        // length counts.
        const int shown = f->consoleText().size();
        f->server.send(chunk);
        const QString text = QString::fromUtf8(chunk).replace("\r\n", "\n");
        return QTest::qWaitFor([&] { return f->consoleText().mid(shown).contains(text); });
    }

private slots:
    void initTestCase() { SKIP_UNLESS_NEWS_STAYS_LOCAL(); }
    // Runs before each test and each data row, so credentials stored by one do not reach the next.
    // cleanup() has closed the earlier window by then.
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
        // The name belongs in the log right behind its prompt; the password may appear neither
        // there nor in the console.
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
        // Colour codes cut through the words the login looks for, so matching has to work on the
        // text without them, also when a code arrives in pieces.
        const QByteArrayList coloured{"Name (neuer \x1b[1mSpieler\x1b[0m) ?",
                                      "\x1b[1;33mPass\x1b[0mword: \x1b[0m"};
        QTest::newRow("the normal login") << normal << false << both;
        QTest::newRow("the normal login, every byte apart") << normal << true << both;
        QTest::newRow("coloured prompts") << coloured << false << both;
        QTest::newRow("coloured prompts, every byte apart") << coloured << true << both;
        // The line that asks for the password is already ended by CR LF and still counts as the
        // newest, since no text has followed it.
        QTest::newRow("the server echoes the name before its prompt")
            << QByteArrayList{"(Spieler) ?", "Thorin\r\nPassword:\r\n"} << false << both;
        QTest::newRow("a greeting before the name prompt")
            << QByteArrayList{"News: Password vergessen? Schreib den G\xc3\xb6ttern.\r\n",
                              "Name (neuer Spieler) ?", "Password: "}
            << false << both;
        // "Dein Name: " is not a prompt the login knows, so it stays out and both lines come from
        // the player. The later page must not draw the stored password.
        QTest::newRow("a page after a manual login")
            << QByteArrayList{"Dein Name: ", ">Thorin", "Dein Passwort: ", ">handgetippt",
                              "Gandalf teilt dir mit: Password bitte nicht vergessen\r\n"}
            << false << QByteArray("Thorin\r\nhandgetippt\r\n");
        // Here the automatic login did send the name, but the line "ja" typed by the player ends
        // the wait for a password prompt.
        QTest::newRow("a page after the player answered the name's reply")
            << QByteArrayList{"Name (neuer Spieler) ?", "Unbekannt. Neu anlegen? ", ">ja",
                              "Gandalf teilt dir mit: Password bitte nicht vergessen\r\n"}
            << false << QByteArray("Thorin\r\nja\r\n");
        QTest::newRow("a password prompt without a name sent")
            << QByteArrayList{"Willkommen!\r\n", "Password: "} << false << QByteArray();
        // Both prompts come in one chunk. The password prompt was there before the name went out,
        // so it cannot be the reply to it.
        QTest::newRow("a password prompt sent before the name arrived")
            << QByteArrayList{"(Spieler) ?Password: "} << false << QByteArray("Thorin\r\n");
        // Once the welcome line has followed, the line with "Password" is old. The literal is
        // split after \xbc because the c behind it would be read as a further hex digit.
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
            // Each step must have been shown before the next one, or a typed line could overtake
            // the prompt it answers.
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
        // Sets up a login that works, from which one setting is then taken away. Without a
        // password the name stays unsent too.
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

    // What the player changes while the window is open counts from the next prompt on: the
    // window, its settings dialog and its session share the one settings model.
    void whatThePlayerSetsInTheOpenWindowAnswersTheNextPrompt_data()
    {
        QTest::addColumn<bool>("inTheDialog");
        QTest::newRow("Autologin ticked") << false;
        QTest::newRow("the password typed in the settings") << true;
    }
    void whatThePlayerSetsInTheOpenWindowAnswersTheNextPrompt()
    {
        QFETCH(bool, inTheDialog);
        WindowFixture::storeCredentials("Thorin", "pw");
        // Just the setting under test is disabled, so the player's change in the open window is
        // what makes the login work.
        WindowFixture::writeSetting(SettingsKey::userGroup, inTheDialog ? "pass" : "autologin",
                                    inTheDialog ? "" : "0");
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->connectToServer());
        if (inTheDialog) {
            // Queued before the key press, since the modal dialog runs its own event loop and
            // keyClick() returns when it has been closed. The timer fires inside that loop, types
            // the password and closes the dialog.
            QTimer::singleShot(0, [] {
                QWidget* dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("lePW")), "pw");
                dialog->close();
            });
            QTest::keyClick(f->commandBox(), Qt::Key_S, Qt::ControlModifier);
        } else {
            f->checkBox("cbAutologin")->setChecked(true);
        }
        f->server.send("Name (neuer Spieler) ?");
        QVERIFY(f->server.waitForReceived("Thorin\r\n"));
        f->server.send("Password: ");
        QVERIFY(nothingMoreArrives("Thorin\r\npw\r\n"));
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
        // After the failed attempt both prompts come again, but neither the name nor the password
        // is sent a second time.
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
        // Waiting after each chunk makes each prompt a case of its own rather than part of one
        // larger read.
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
        // Pieces of 5 bytes cut the 22 bytes into four fives and a two, so "Spieler) ?" is spread
        // over three of them.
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
        // An empty key column leaves the key as storeCredentials() left it, so that the damaged
        // password alone causes the failure.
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
        // "Passwort" with a t occurs in the client's message but not in the prompt, so this waits
        // for the message while \xc3 still lacks its second byte.
        QTRY_VERIFY(f->consoleText().contains("Passwort"));
        f->server.send("\xa4 Password: ");
        QTRY_VERIFY(f->consoleText().endsWith("eingeben.\n\xc3\xa4 Password: "));
        QVERIFY(nothingMoreArrives("Thorin\r\n"));
        // The second chunk holds another password prompt; a count of 1 shows that the message is
        // not repeated for it.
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
        // WILL ECHO switches the local echo off, and the name must reach the log all the same. The
        // DO for it goes out before the name.
        f->server.send(bytes("%FF%FB%01Name (neuer Spieler) ?"));
        QVERIFY(f->server.waitForReceived(bytes("%FF%FD%01Thorin\r\n")));
        f->server.send("Password: ");
        QVERIFY(f->server.waitForReceived("Thorin\r\ngeheim\r\n"));
        const QByteArray content = WindowFixture::soleSessionLog();
        QVERIFY2(content.contains("Spieler) ?Thorin\n"), content.constData());
        QVERIFY(!content.contains("geheim"));
    }

    // Debian's TinyMUX as the peer, with a relay in between that keeps every byte the window
    // sends. The player logs in by hand; another player then writes "Password" to them in
    // every way the game has. The connect screen may mention it too, before a name prompt.
    void aRealMushServerNeverGetsTheStoredPassword_data()
    {
        QTest::addColumn<QByteArray>("connectScreen");
        QTest::addColumn<QByteArray>("autologinSent");
        QTest::newRow("a page, a whisper and a bare prompt after a manual login")
            << QByteArray(TinyMuxServer::greeting) + "\r\n"
            << QByteArray();
        // TinyMUX knows no such name and shows its screen again.
        QTest::newRow("a greeting that mentions it before the name prompt")
            << QByteArray("News: Password vergessen? Schreib den G\xc3\xb6ttern.\r\n"
                          "Name (neuer Spieler) ?")
            << QByteArray("Thorin\n");
    }
    void aRealMushServerNeverGetsTheStoredPassword()
    {
        QFETCH(QByteArray, connectScreen);
        QFETCH(QByteArray, autologinSent);
        if (!TinyMuxServer::isInstalled()) {
            QSKIP("Debian's tinymux is not installed (tools/install-deps installs it)");
        }
        TinyMuxServer mux;
        QVERIFY2(mux.start(connectScreen), qPrintable(mux.output()));
        TcpRelay relay(mux.port());
        WindowFixture::storeCredentials("Thorin", "EldrakarGeheim7");
        f = std::make_unique<WindowFixture>();
        f->checkBox("cbTLS")->setChecked(false);
        f->address()->setText(QStringLiteral("127.0.0.1"));
        f->port()->setValue(relay.port());
        QTest::mouseClick(f->connectButton(), Qt::LeftButton);
        const QString screenStart = QString::fromUtf8(connectScreen.left(20));
        // The unknown name brings the screen a second time. Waiting for both ensures that the
        // create line below is sent after the server has dealt with the automatic login's line.
        const int screens = autologinSent.isEmpty() ? 1 : 2;
        QTRY_COMPARE_WITH_TIMEOUT(f->consoleText().count(screenStart), screens, muxTimeoutMs);

        f->enterCommand("create Thorin handgetippt1");
        QTRY_VERIFY_WITH_TIMEOUT(f->consoleText().contains("Limbo\n"), muxTimeoutMs);
        RawPlayer gandalf(mux.port());
        QVERIFY(gandalf.types("create Gandalf zauber123", "Limbo"));
        QVERIFY(gandalf.types("page Thorin=Password bitte nicht vergessen", "You paged Thorin"));
        QVERIFY(gandalf.types("whisper Thorin=Password bitte nicht vergessen", "You whisper"));
        // A bare line that looks just like a password prompt. type() does not wait, so its arrival
        // in the player's console is awaited instead.
        gandalf.type("@pemit *Thorin=Password:");
        QTRY_VERIFY_WITH_TIMEOUT(f->consoleText().contains("\nPassword:\n"), muxTimeoutMs);
        QVERIFY(f->consoleText().contains("Gandalf pages: Password bitte nicht vergessen\n"));
        // TinyMUX took UTF-8 and quotes typographically.
        QVERIFY2(f->consoleText().contains(QStringLiteral(
                     "Gandalf whispers \u201CPassword bitte nicht vergessen\u201D\n")),
                 qPrintable(f->consoleText().right(300)));

        // Any answer to them went out before this line, and TinyMUX answers in order.
        f->enterCommand("think Ende [add(1,2)]");
        // The server works out the sum, so "Ende 3" cannot be the echo of the typed command, which
        // contains add(1,2).
        QTRY_VERIFY_WITH_TIMEOUT(f->consoleText().contains("Ende 3\n"), muxTimeoutMs);
        QCOMPARE(sentLines(relay.fromClient()),
                 autologinSent + "create Thorin handgetippt1\nthink Ende [add(1,2)]\n");
        // Searches the raw bytes as well, because sentLines() leaves out the negotiation.
        QVERIFY(!relay.fromClient().contains("EldrakarGeheim7"));
    }

    void onlyAPlayerDisconnectRearmsTheLogin()
    {
        WindowFixture::storeCredentials("Thorin", "pw");
        f = std::make_unique<WindowFixture>();
        // Waits for the console and not for an answer, so it serves connections with and without
        // an automatic login.
        const auto login = [this] {
            return sendAndWaitForIt("(Spieler) ?") && sendAndWaitForIt("Password: ");
        };
        QVERIFY(f->connectToServer());
        QVERIFY(login());
        QVERIFY(f->server.waitForReceived("Thorin\r\npw\r\n"));

        // The server ends the session: the next connection is not logged in.
        f->server.closeClient();
        // The button reads "Verbinde" again once the window has noticed the end; the next
        // connection has to wait for that.
        QTRY_COMPARE(f->connectButton()->text(), QString("Verbinde"));
        // Cleared between connections, so that the next comparison covers one connection alone.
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
