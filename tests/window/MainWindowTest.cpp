/*
 * Runs the main window as a whole, built by WindowFixture and connected to the fixture's own
 * server, and looks at what the player would see: widgets, console text, settings and log files.
 * Each test gets a new workspace from init(); settings a window should start with must be written
 * before its fixture is made. Network results arrive through the event loop, so tests wait for
 * them before comparing. WarningLog and LateEvents serve the one test that watches what happens
 * after a window is destroyed.
 */
#include "ThemeRows.h"
#include "WindowFixture.h"

#include "settings/SettingsFile.h"
#include "telnet/QTelnetSocket.h"
#include "window/LinkPolicy.h"
#include "window/Vexto.h"

#include "BuildConfig.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

// The warnings and errors printed while it lives; they still go to the previous handler.
class WarningLog
{
public:
    // A Qt message handler is a plain function without an object, so the state is static and only
    // one WarningLog may live at a time. A second one would store handle() as its own predecessor,
    // and the next message would call itself without end.
    WarningLog() { previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog()
    {
        // The old handler comes back before the list is emptied. The list does not outlive the
        // object, so lines() has to be read first.
        qInstallMessageHandler(previous);
        collected.clear();
    }
    QStringList lines() const { return collected; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // The offscreen platform's note on a feature it lacks says nothing about the client.
        if (type != QtDebugMsg && type != QtInfoMsg &&
            text != QLatin1String("This plugin does not support propagateSizeHints()")) {
            collected << text;
        }
        // Everything is passed on, including the messages that are not collected, so the test
        // output stays complete.
        previous(type, context, text);
    }
    static inline QtMessageHandler previous = nullptr;
    static inline QStringList collected;
};

// Events that reach an object of a destroyed window. Only the addresses are compared: a dead
// object is never touched.
class LateEvents : public QObject
{
public:
    // A filter on the application object sees the events of all objects in the main thread before
    // they get them. The application must therefore exist already; QObject's destructor takes the
    // filter out again.
    LateEvents() { QCoreApplication::instance()->installEventFilter(this); }

    // Takes note of the window and everything it owns, while they live.
    void watch(QObject& root)
    {
        // The class names are read here because that needs living objects; later only the stored
        // text is used. findChildren() searches all levels but leaves out the root, which is added
        // by hand. Objects the window makes after this call are not known.
        pending.clear();
        pending.insert(&root, QString::fromLatin1(root.metaObject()->className()));
        for (QObject* object : root.findChildren<QObject*>()) {
            pending.insert(object, QString::fromLatin1(object->metaObject()->className()));
        }
    }
    // The watched objects are gone from now on.
    void arm() { dead = pending; }
    // Has to run before the next window is made: new objects may be given the addresses of old
    // ones, and their ordinary events would then count as late.
    void clear()
    {
        dead.clear();
        seen.clear();
    }
    QStringList received() const { return seen; }

protected:
    // The receiver serves only as a key for the lookup, and the event is never held back, so
    // watching does not change what is delivered.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const auto found = dead.constFind(receiver);
        if (found != dead.constEnd()) {
            seen << QStringLiteral("%1 got event %2").arg(found.value()).arg(int(event->type()));
        }
        return false;
    }

private:
    // Kept apart from the dead ones because a window rightly receives events between watch() and
    // its end. Maps each address to the class name for the message.
    QHash<const QObject*, QString> pending;
    QHash<const QObject*, QString> dead;
    QStringList seen;
};

class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // A file that cannot be opened gives the same empty array as an empty file.
    static QByteArray settingsFileContent()
    {
        QFile file(settingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Sorting by name is sorting by time, since the names run from the year down to the
    // millisecond. The log test relies on it to take first() as the older file and last() as the
    // newer.
    static QStringList logFiles()
    {
        return QDir(QDir::currentPath() + "/logs").entryList({"*.log"}, QDir::Files, QDir::Name);
    }
    static QByteArray logContent(const QString& name)
    {
        QFile file(QDir::currentPath() + "/logs/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { SKIP_UNLESS_NEWS_STAYS_LOCAL(); }
    // QTest calls this before every test and every data row, so no row sees settings or logs from
    // the one before.
    void init() { WindowFixture::freshWorkspace(); }

    void aFreshSettingsFileShowsTheDefaultsAndNothingIsWrittenBack()
    {
        // Read before the window exists and compared after the inner block has destroyed it, so a
        // write while closing would be noticed as well as one at the start.
        const QByteArray before = settingsFileContent();
        {
            WindowFixture f;
            QCOMPARE(f.address()->text(), QString::fromUtf8(BuildConfig::gameHost));
            QCOMPARE(f.port()->value(), 4712);
            QVERIFY(f.checkBox("cbTLS")->isChecked());
            QVERIFY(!f.checkBox("cbAutologin")->isChecked());
            QVERIFY(!f.checkBox("cbLog")->isChecked());
            QCOMPARE(f.connectButton()->text(), QString("Verbinden"));
            QCOMPARE(f.child<QPushButton>("btn2")->text(), QString("F2: Ausrüstung"));
            QCOMPARE(f.window().windowTitle(), QString("Eldrakar Vexto"));
        }
        QCOMPARE(settingsFileContent(), before);
    }

    void storedConnectionSettingsAreShown()
    {
        WindowFixture::writeSetting(SettingsKey::userGroup, "address", "mud.beispiel.de");
        WindowFixture::writeSetting(SettingsKey::userGroup, "port", "99999");
        WindowFixture::writeSetting(SettingsKey::userGroup, "tls", "0");
        WindowFixture::writeSetting(SettingsKey::userGroup, "autologin", "1");
        WindowFixture f;
        QCOMPARE(f.address()->text(), QString("mud.beispiel.de"));
        // The stored 99999 is cut to 65535, the highest port number, and does not fall back to the
        // default of 4712.
        QCOMPARE(f.port()->value(), 65535);
        QVERIFY(!f.checkBox("cbTLS")->isChecked());
        QVERIFY(f.checkBox("cbAutologin")->isChecked());
    }

    // Only "0" is the player's choice of plain text; nothing is written back.
    void aTlsValueThatIsNotZeroLeavesTlsTicked_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("garbage") << "ja";
        QTest::newRow("another number") << "2";
        QTest::newRow("empty") << "";
    }
    void aTlsValueThatIsNotZeroLeavesTlsTicked()
    {
        QFETCH(QString, value);
        WindowFixture::writeSetting(SettingsKey::userGroup, "tls", value);
        WindowFixture f;
        QVERIFY(f.checkBox("cbTLS")->isChecked());
        // The odd value must still be in the file: showing the box ticked may not turn into a
        // stored choice.
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "tls"), value);
    }

    void editsAreStoredPerKeystroke()
    {
        WindowFixture f;
        f.address()->clear();
        QStringList seen;
        // The setting is read back after each key, which is why "a" and "ab" are expected too.
        // Saving only when the field loses focus would fail here.
        for (const char* key : {"a", "b", "c"}) {
            QTest::keyClicks(f.address(), key);
            seen << WindowFixture::readSetting(SettingsKey::userGroup, "address");
        }
        QCOMPARE(seen, (QStringList{"a", "ab", "abc"}));
        f.port()->setValue(4000);
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "port"), QString("4000"));
        f.checkBox("cbTLS")->setChecked(false);
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "tls"), QString("0"));
        f.checkBox("cbAutologin")->setChecked(true);
        QCOMPARE(WindowFixture::readSetting(SettingsKey::userGroup, "autologin"), QString("1"));
    }

    void aConnectionShowsItsStatesAndAServerCloseEndsIt()
    {
        WindowFixture f;
        QVERIFY(f.connectToServer());
        const QString peer =
            QString("Verbunden zu 127.0.0.1 127.0.0.1:%1, unverschlüsselt").arg(f.server.port());
        QVERIFY(f.consoleText().contains("<Vexto> DNS Auflösung 127.0.0.1\n"));
        QVERIFY(f.consoleText().contains("<Vexto> " + peer + "\n"));
        QCOMPARE(f.window().statusBar()->currentMessage(), peer);

        f.server.closeClient();
        // The close travels through the socket and the event loop, so the caption is polled. Once
        // it has changed, the console and the status bar are compared without further waiting.
        QTRY_COMPARE(f.connectButton()->text(), QString("Verbinde"));
        QVERIFY(f.consoleText().endsWith("<Vexto> Trenne Verbindung\n\n<Vexto> Getrennt\n"));
        QCOMPARE(f.window().statusBar()->currentMessage(), QString("Getrennt"));
    }

    void theButtonDisconnectsAndReturnInTheAddressFieldConnects()
    {
        WindowFixture f;
        QVERIFY(f.connectToServer());
        // Return in the address field must not dial a second time while a connection is up; after
        // the disconnect below the same key has to connect. The final count of 2 is the first
        // connection and that one.
        QTest::keyClick(f.address(), Qt::Key_Return);
        QCOMPARE(f.server.connectionsBeforeAProbe(), 1);
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        QVERIFY(f.server.waitForDisconnect());
        QTRY_COMPARE(f.connectButton()->text(), QString("Verbinde"));
        QTest::keyClick(f.address(), Qt::Key_Return);
        QVERIFY(f.server.waitForClient());
        QTRY_COMPARE(f.connectButton()->text(), QString("Trennen"));
        QCOMPARE(f.server.connectionCount(), 2);
    }

    // Also after the server has sent something, which leaves the connection below asked
    // whether it has ended.
    void thePlayersOwnDisconnectShowsNoError()
    {
        WindowFixture f;
        QVERIFY(f.connectToServer());
        // Two separate sends, each waited for, make sure the client has read more than once before
        // the player disconnects.
        f.server.send("Hallo!\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("Hallo!\n"));
        f.server.send("Noch da?\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("Noch da?\n"));
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        QVERIFY(f.server.waitForDisconnect());
        QVERIFY(f.endsDisconnected());
        QVERIFY2(
            f.consoleText().endsWith("Noch da?\n\n<Vexto> Trenne Verbindung\n\n<Vexto> Getrennt\n"),
            qPrintable(f.consoleText().right(200)));
        QCOMPARE(f.window().statusBar()->currentMessage(), QString("Getrennt"));
    }

    // A server that takes the connection and never answers the TLS handshake keeps the attempt
    // going until its silence ends in a plain connection; "Abbrechen" ends the attempt, and
    // no plain connection follows.
    void abbrechenCancelsTheAttempt()
    {
        WindowFixture f;
        auto* telnet = f.window().findChild<QTelnetSocket*>();
        QVERIFY(telnet);
        // The spy is set before the attempt starts, so a fall back to plain at any moment of the
        // test is counted.
        QSignalSpy fallBacks(telnet, &QTelnetSocket::fellBackToPlain);
        constexpr int silenceMs = 500;
        telnet->setHandshakeLimits(silenceMs, 30000);
        f.connectWithTls(f.server.port());
        // The TLS hello: the connection is up and its silence is being timed.
        QVERIFY(f.server.waitForReceived("\x16\x03"));
        // The test needs the attempt still open at this point. Had the 500 ms of silence already
        // run out, the fall back would be counted and the test would fail here, not further down.
        QCOMPARE(f.connectButton()->text(), QString("Abbrechen"));
        QCOMPARE(fallBacks.count(), 0);
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        // Timers run in the order they are due: this one, started after the silence and longer
        // than it, goes off only after the end of the silence would have dialled again.
        QTimer sentinel;
        sentinel.setSingleShot(true);
        // A coarse timer may go off up to five percent early; a precise one does not, and the
        // argument above rests on the order of the two.
        sentinel.setTimerType(Qt::PreciseTimer);
        QSignalSpy sentinelDone(&sentinel, &QTimer::timeout);
        // 500 * 3 / 2 gives 750 ms, counted from after the click, so it ends at least 250 ms after
        // the silence would have.
        sentinel.start(silenceMs * 3 / 2);
        QVERIFY(f.server.waitForDisconnect());
        QVERIFY(f.endsDisconnected());
        // The waits above run the event loop, so the sentinel may have fired already. It is single
        // shot, and waiting for another signal would then last the full 30 seconds and fail, hence
        // the look at the count first.
        QVERIFY(sentinelDone.count() > 0 || sentinelDone.wait(30000));
        QCOMPARE(fallBacks.count(), 0);
        QCOMPARE(telnet->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(f.server.connectionCount(), 1);
        QVERIFY2(f.consoleText().endsWith("\n<Vexto> Verbindungsaufbau abgebrochen\n"
                                          "\n<Vexto> Getrennt\n"),
                 qPrintable(f.consoleText().right(200)));
        QCOMPARE(f.connectButton()->text(), QString("Verbinde"));
        QVERIFY(!f.consoleText().contains("Fehler"));

        // Until the player asks again.
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
        QVERIFY(f.server.waitForClient());
        QTRY_COMPARE(f.server.connectionCount(), 2);
    }

    void receivedTextKeepsWhatFollowsANulAndIsDecodedAsUtf8()
    {
        WindowFixture f;
        QVERIFY(f.connectToServer());
        // The literal is split because a hex escape takes every hex digit that follows: "\x9fe"
        // would be read as one number that is too large for a char.
        f.server.send("Gr\xc3\xbc\xc3\x9f"
                      "e\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("Grüße\n"));
        // A bare carriage return (CR NUL) is dropped; the rest of the read is not.
        f.server.send(QByteArray("vorher\r\0nachher\r\n", 17));
        // The length of 17 is given because the text holds a NUL that would otherwise end it: 6
        // for "vorher", 2 for CR and NUL, 7 for "nachher" and 2 for the line end.
        QTRY_VERIFY(f.consoleText().endsWith("vorhernachher\n"));
        // A character split between two reads is one character.
        f.server.sendChunked(QByteArray("\xc3\xa4!"), 1, 100);
        // The two bytes c3 a4 are one "ä", so decoding each read on its own would show replacement
        // characters. No line end follows, so this also shows that an unfinished line appears at
        // once.
        QTRY_VERIFY(f.consoleText().endsWith("\nä!"));
    }

    void theSessionLogHoldsTextWithoutEscapesFromTheFirstWriteOn()
    {
        WindowFixture f;
        QCheckBox* log = f.checkBox("cbLog");
        log->setChecked(true);
        // Ticking the box alone makes no file; the first text written afterwards does.
        QVERIFY(logFiles().isEmpty());
        QVERIFY(f.connectToServer());
        f.server.send("\x1b[1;31mHallo\x1b[0m \x1b[?25lWelt\x1b]0;Titel\x07\r\n");
        QTRY_VERIFY(f.consoleText().endsWith("Hallo Welt\n"));

        QCOMPARE(logFiles().size(), 1);
        const QString name = logFiles().first();
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}\\.log$")
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
        // Kept as a snapshot: further down the first file must still equal it, which shows that
        // neither the unlogged line nor the second log was added to it.
        const QByteArray content = logContent(name);
        QVERIFY(content.contains("\n<Vexto> DNS Auflösung 127.0.0.1\n"));
        // The log holds what the console shows.
        QVERIFY(content.endsWith("Hallo Welt\n"));

        log->setChecked(false);
        f.server.send("ungeloggt\r\n");
        QTRY_VERIFY(f.consoleText().contains("ungeloggt"));
        QTest::qWait(1); // the next file gets a later name
        log->setChecked(true);
        f.server.send("zweite Datei\r\n");
        QTRY_COMPARE(logFiles().size(), 2);
        QCOMPARE(logContent(logFiles().first()), content);
        // The whole content is compared, so the new file holds nothing from before the box was
        // ticked again, neither the unlogged line nor earlier console text. The CR LF of the
        // server is stored as a single newline.
        QCOMPARE(logContent(logFiles().last()), QByteArray("zweite Datei\n"));
    }

    void theWindowTakesTheLogoAsItsIconSoonAfterItIsMade()
    {
        WindowFixture f;
        // As large as desktops show icons; the window system gets every pixel of it.
        QTRY_COMPARE(f.window().windowIcon().availableSizes(), QList<QSize>{QSize(256, 256)});
        const QImage icon = f.window().windowIcon().pixmap(QSize(256, 256)).toImage();
        const QImage logo =
            QImage(":/logo.png").scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Images of different formats do not compare reliably pixel by pixel, so both are brought
        // to the same one first.
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 logo.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // The logo is still being read then.
    // Quietly: nothing warns while the window is made and destroyed, and nothing reaches the
    // window or any object of it once it is gone, up to a sentinel queued after its end.
    void aWindowClosedRightAfterItIsMadeGoesQuietly()
    {
        const WarningLog warnings;
        // Declared outside the block that holds the fixture, so the filter is still installed when
        // the window is gone.
        LateEvents late;
        for (int i = 0; i < 3; ++i) {
            {
                WindowFixture f;
                late.watch(f.window());
            }
            late.arm();
            bool sentinelRan = false;
            // A zero timer started after the window's end fires only once the event loop runs
            // again, which gives events left over from the window their chance to arrive first.
            QTimer::singleShot(0, [&] { sentinelRan = true; });
            QTRY_VERIFY(sentinelRan);
            // Deferred deletions can be held back by a nested event loop, so they are delivered
            // explicitly before the list is looked at.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(late.received(), QStringList());
            late.clear();
        }
        QCOMPARE(warnings.lines(), QStringList());
    }

    void theInfoEntryPrintsTheVersionLineBeforeTheDialogShows()
    {
        WindowFixture f;
        // The build description: system-architecture, then the build type.
        const QRegularExpression line(
            "\n<Vexto> Eldrakar Vexto Version 1\\.1 [a-z]+-[a-z0-9_]+ [A-Z][A-Za-z]+\n\n$");
        QString consoleWhenShown;
        // openInfo does not return while the modal dialog is open, so the timer is queued
        // beforehand and fires inside the dialog's own event loop. It copies the console text at
        // that moment and closes the dialog. If no dialog shows, the copy stays empty and the
        // match fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                consoleWhenShown = f.consoleText();
                dialog->close();
            }
        });
        QMetaObject::invokeMethod(&f.window(), "openInfo");
        QVERIFY2(line.match(consoleWhenShown).hasMatch(), qPrintable(consoleWhenShown.right(60)));
    }

    void closingTheSettingsDialogRefreshesCaptionsAndTheme()
    {
        WindowFixture f;
        const QString dark = "background-color: rgb(58, 58, 58); color: rgb(235, 235, 235);";
        const QString amber = "background-color: rgb(0, 0, 0); color: rgb(238, 160, 64);";
        QCOMPARE(f.window().styleSheet(), dark);
        bool dialogShown = false;
        // The lambda only records; the comparisons follow after the dialog has closed. A failing
        // QCOMPARE in the lambda would return from the lambda alone, leaving the dialog open and
        // the test stuck in it.
        QString dialogSheet, windowSheet, caption;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) {
                return;
            }
            dialogShown = true;
            auto* label = dialog->findChild<QLineEdit*>("leButtonText1");
            label->clear();
            QTest::keyClicks(label, "Beutel");
            dialog->findChild<QComboBox*>("cmbTheme")->setCurrentIndex(3);
            // The dialog takes the new colours at once; the window behind keeps its own, and
            // its captions, while the dialog is open.
            dialogSheet = dialog->styleSheet();
            windowSheet = f.window().styleSheet();
            caption = f.child<QPushButton>("btn1")->text();
            // Escape ends the modal loop and lets openSettings return, after which the window
            // should have taken over caption and colours.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QMetaObject::invokeMethod(&f.window(), "openSettings");
        QVERIFY(dialogShown);
        QCOMPARE(dialogSheet, amber);
        QCOMPARE(windowSheet, dark);
        QCOMPARE(caption, QString("F1: Inventar"));
        QCOMPARE(f.child<QPushButton>("btn1")->text(), QString("F1: Beutel"));
        QCOMPARE(f.window().styleSheet(), amber);
        QCOMPARE(f.window().focusWidget(), f.commandBox());
    }

    void themesColourTheNamedWidgets_data() { addThemeRows(); }
    void themesColourTheNamedWidgets()
    {
        QFETCH(int, mode);
        QFETCH(QString, background);
        QFETCH(QString, foreground);
        WindowFixture::writeSetting(SettingsKey::userGroup, "mode", QString::number(mode));
        WindowFixture f;
        const QString bg = background, fg = foreground;
        QCOMPARE(f.window().styleSheet(), "background-color: " + bg + "; color: " + fg + ";");
        QCOMPARE(f.commandBox()->styleSheet(),
                 "font-size: 24px; border: 1px solid; border-color: " + fg +
                     "; selection-background-color: " + fg + "; selection-color: " + bg + ";");
        QCOMPARE(f.console()->styleSheet(), "border: 1px solid; border-color: " + fg + ";");
        QCOMPARE(f.address()->styleSheet(), "border: 1px solid; border-color: " + fg + ";");
        QCOMPARE(f.port()->styleSheet(), "border: 1px solid; border-color: " + fg +
                                             "; selection-background-color: " + fg +
                                             "; selection-color: " + bg + ";");
        // The command box's own line edit keeps the selection sheet of every line edit.
        QCOMPARE(f.commandBox()->lineEdit()->styleSheet(),
                 "selection-background-color: " + fg + "; selection-color: " + bg + ";");
        // Only the start of the sheet is compared; the rules that follow for other button states
        // are not checked here.
        QVERIFY(f.child<QPushButton>("btn7")->styleSheet().startsWith(
            "QPushButton{border: 2px solid; border-color: " + fg + ";}"));
        QVERIFY(f.checkBox("cbLog")->styleSheet().contains("background-color: " + fg + ";}"));
    }

    void themesFillTheEmptyPartOfTheConsoleViewWithTheirBackground_data() { addThemeRows(); }
    void themesFillTheEmptyPartOfTheConsoleViewWithTheirBackground()
    {
        QFETCH(int, mode);
        QFETCH(QString, background);
        WindowFixture::writeSetting(SettingsKey::userGroup, "mode", QString::number(mode));
        WindowFixture f;
        QWidget* view = f.console()->viewport();
        const QImage shown = view->grab().toImage();
        // Takes the numbers out of the style sheet notation: "rgb(58, 58, 58)" has 15 characters,
        // and 10 of them from position 4 on are "58, 58, 58", without "rgb(" and the closing
        // bracket.
        const QStringList rgb = background.mid(4, background.size() - 5).split(", ");
        const QColor expected(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
        // The bottom corners, below any text.
        QCOMPARE(shown.pixelColor(2, shown.height() - 3), expected);
        QCOMPARE(shown.pixelColor(shown.width() - 3, shown.height() - 3), expected);
    }

    void anUnknownThemeLeavesTheDefaultLook()
    {
        // A number that belongs to no theme must leave the sheets empty, not fall back to the dark
        // colours a fresh settings file gives.
        WindowFixture::writeSetting(SettingsKey::userGroup, "mode", "7");
        WindowFixture f;
        QCOMPARE(f.window().styleSheet(), QString());
        QCOMPARE(f.commandBox()->styleSheet(), QString());
        QCOMPARE(f.commandBox()->font().pointSize(), 11);
    }

    void aClickOnANewsLinkReachesTheLinkOpenerAndLeavesTheConsole()
    {
        WindowFixture f;
        QTextBrowser* console = f.console();
        console->insertHtml("<a href=\"file:///etc/passwd\">Datei</a> Ende");
        const QString before = f.consoleText();
        QSignalSpy clicked(console, &QTextBrowser::anchorClicked);
        // The link's paragraph, then the first point on it that the console calls the link.
        const QTextBlock block = console->document()->findBlock(before.indexOf("Datei"));
        // The layout measures from the top of the document, a mouse click from the top of the
        // visible part. Moving the rectangle up by the scroll position turns one into the other.
        const QRect row = console->document()
                              ->documentLayout()
                              ->blockBoundingRect(block)
                              .translated(0, -console->verticalScrollBar()->value())
                              .toRect();
        QPoint point(0, row.center().y());
        // Walks right one pixel at a time along the middle of the row, so the test does not depend
        // on font or margins. If no link is found, the loop stops at the right edge and the
        // comparison below fails.
        while (point.x() < row.right() && console->anchorAt(point).isEmpty()) {
            point.rx() += 1;
        }
        QCOMPARE(console->anchorAt(point), QStringLiteral("file:///etc/passwd"));
        QTest::mouseClick(console->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toUrl(), QUrl("file:///etc/passwd"));
        QCOMPARE(f.consoleText(), before);
        // An empty source shows that the browser did not load the target itself; the unchanged
        // text alone would not tell, as loading could have failed.
        QVERIFY(console->source().isEmpty());
    }

    void onlyWebAndMailLinksAreOpened_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://eldrakar.de/forum" << true;
        // QUrl turns the scheme into lower case, so capitals in a link make no difference.
        QTest::newRow("http") << "HTTP://eldrakar.de/" << true;
        QTest::newRow("mailto") << "mailto:gm@eldrakar.de" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // A relative address has no scheme at all and has to be refused like an unwanted one.
        QTest::newRow("relative") << "news.php" << false;
        QTest::newRow("custom handler") << "steam://run/1" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void onlyWebAndMailLinksAreOpened()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QCOMPARE(isOpenableLink(QUrl(url)), opened);
    }
};

// Unlike the key table's test, this one needs a QApplication, because it makes real widgets and
// runs their events.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
