/*
 * Drives the client's window with simulated keys and clicks and compares the bytes a fake server
 * receives, the console text, the command history and the focus with exact expected values. The
 * tests share the window and server held in f, which init builds on a fresh settings file and
 * cleanup destroys, so no typed line is carried from one test to the next. Tests that look at sent
 * bytes connect first; the others work offline. A function ending in _data supplies rows for the
 * test of the same name, which runs once per row, each time between its own init and cleanup.
 */
#include "WindowFixture.h"

#include "settings/SettingsFile.h"
#include "window/KeyTable.h"
#include "window/Vexto.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

// Typed commands, free buttons, function keys, keypad walking and the help texts, through
// real key events on the real window and the bytes that reach the fake server.
class CommandsTest : public QObject
{
    Q_OBJECT

private:
    // Owns both the window and the server it talks to. A test whose settings must be there when
    // the window is built writes them first and then replaces this object.
    std::unique_ptr<WindowFixture> f;

    // Whether the server got exactly `expected` before a line typed now: the line goes out
    // behind whatever the keys before it sent, so once it is in, nothing else is on its way.
    bool receivedBeforeALine(const QByteArray& expected)
    {
        // Sending nothing cannot be waited for, so a known line serves as the end mark. With an
        // empty `expected` the server must hold exactly "ende\r\n"; the second comparison demands
        // equality of the whole buffer, so extra bytes fail the check too.
        f->enterCommand("ende");
        return f->server.waitForReceived(expected + "ende\r\n") &&
               f->server.received() == expected + "ende\r\n";
    }
    QStringList history() const
    {
        // The box keeps its lines as combo box items, so they come out here in item order,
        // repeated lines included.
        QStringList items;
        for (int i = 0; i < f->commandBox()->count(); ++i) {
            items << f->commandBox()->itemText(i);
        }
        return items;
    }

private slots:
    // A skip raised in initTestCase makes Qt Test skip all tests of the class, so the condition
    // needs checking only here.
    void initTestCase() { SKIP_UNLESS_NEWS_STAYS_LOCAL(); }
    void init()
    {
        // Must come before the fixture is made, so that the new window starts from the fresh file
        // and not from what the previous test wrote.
        WindowFixture::freshSettingsFile();
        f = std::make_unique<WindowFixture>();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&f->window()));
    }
    // The window goes before the next init replaces the settings file.
    void cleanup() { f.reset(); }

    void aTypedLineGoesOutAsUtf8WithCrLfAndIsNotShown()
    {
        QVERIFY(f->connectToServer());
        const QString before = f->consoleText();
        f->enterCommand("sag Grüße");
        // The literal is split after \x9f because the following "e" is a hex digit and would
        // otherwise be read as part of the escape.
        QVERIFY(f->server.waitForReceived("sag Gr\xc3\xbc\xc3\x9f"
                                          "e\r\n"));
        QCOMPARE(f->server.received(), QByteArray("sag Gr\xc3\xbc\xc3\x9f"
                                                  "e\r\n"));
        // Sending adds a single line break to the console and nothing of the typed text, so a
        // local echo would fail here.
        QCOMPARE(f->consoleText(), before + "\n");
        QCOMPARE(f->commandBox()->currentText(), QString());
    }

    void anEmptyLineSendsOnlyALineEndAndDuplicatesStayInTheHistory()
    {
        QVERIFY(f->connectToServer());
        f->enterCommand("schau");
        f->enterCommand("");
        f->enterCommand("schau");
        // Three lines go out but two are remembered: the empty one is sent as a bare line end and
        // left out of the history, while the repeated "schau" is stored again.
        QVERIFY(f->server.waitForReceived("schau\r\n\r\nschau\r\n"));
        QCOMPARE(history(), (QStringList{"schau", "schau"}));
    }

    void whileDisconnectedReturnOnlyClearsTheLineAndKeepsIt()
    {
        const QString before = f->consoleText();
        f->enterCommand("norden");
        QCOMPARE(f->commandBox()->currentText(), QString());
        QCOMPARE(history(), QStringList{"norden"});
        // Unlike when connected, not even a line break may appear in the console, because nothing
        // was sent. The line still enters the history, so it can be fetched once a connection
        // exists.
        QCOMPARE(f->consoleText(), before);
    }

    // As in a shell: Up goes back from the newest line, Down forward, and past the newest the
    // line is empty again.
    void upAndDownInTheBoxStepThroughTheHistoryFromTheNewestLine()
    {
        // No connection is needed here, since lines enter the history offline as well.
        for (const char* line : {"sag eins", "sag zwei", "sag drei"}) {
            f->enterCommand(line);
        }
        // Both ends are walked past on purpose: a fourth Up stays on the oldest line, a second
        // Down past the newest stays empty, and Up from that empty line shows the newest again.
        const QList<QPair<Qt::Key, QString>> steps = {
            {Qt::Key_Up, "sag drei"},  {Qt::Key_Up, "sag zwei"},   {Qt::Key_Up, "sag eins"},
            {Qt::Key_Up, "sag eins"},  {Qt::Key_Down, "sag zwei"}, {Qt::Key_Down, "sag drei"},
            {Qt::Key_Down, QString()}, {Qt::Key_Down, QString()},  {Qt::Key_Up, "sag drei"},
        };
        for (const auto& step : steps) {
            QTest::keyClick(f->commandBox(), step.first);
            QCOMPARE(f->commandBox()->currentText(), step.second);
        }
        // A line taken from the history and sent is the newest; Up brings it back first.
        QTest::keyClick(f->commandBox(), Qt::Key_Up);
        // The table ended on "sag drei", so the Up before this shows "sag zwei". After Return the
        // history is eins, zwei, drei, zwei: the first Up gives the new "sag zwei", the second the
        // older "sag drei". Had the old position been kept, Up would have gone on to "sag eins".
        QTest::keyClick(f->commandBox(), Qt::Key_Return);
        QTest::keyClick(f->commandBox(), Qt::Key_Up);
        QCOMPARE(f->commandBox()->currentText(), QString("sag zwei"));
        QTest::keyClick(f->commandBox(), Qt::Key_Up);
        QCOMPARE(f->commandBox()->currentText(), QString("sag drei"));
    }

    // Up and Down pressed in a widget that does not use them (the console refuses every key)
    // reach the window.
    void upAndDownElsewhereBringTheFocusAndTheNewestOrOldestLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        // The history is "eins", "zwei". From outside the box Up enters at the newest line and
        // Down at the oldest, whereas inside the box Down from the newest line leads to an empty
        // one.
        QTest::newRow("Up") << int(Qt::Key_Up) << "zwei";
        QTest::newRow("Down") << int(Qt::Key_Down) << "eins";
    }
    void upAndDownElsewhereBringTheFocusAndTheNewestOrOldestLine()
    {
        QFETCH(int, key);
        QFETCH(QString, shown);
        f->enterCommand("eins");
        f->enterCommand("zwei");
        // The box has the focus after typing. It is moved away so that the key starts at the
        // console and has to travel up to the window.
        f->console()->setFocus();
        QCOMPARE(QApplication::focusWidget(), f->console());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), f->commandBox());
        QCOMPARE(f->commandBox()->currentText(), shown);
    }

    void theKeypadWalks_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("sent");
        // One row per digit from 1 to 9; the columns are the plain direction, the one with "unten"
        // and the one with "oben". The empty word for 5 means that this key alone sends nothing.
        const char* const words[9][3] = {
            {"suedwesten", "suedwestunten", "suedwestoben"},
            {"sueden", "suedunten", "suedoben"},
            {"suedosten", "suedostunten", "suedostoben"},
            {"westen", "westunten", "westoben"},
            {"", "unten", "oben"},
            {"osten", "ostunten", "ostoben"},
            {"nordwesten", "nordwestunten", "nordwestoben"},
            {"norden", "nordunten", "nordoben"},
            {"nordosten", "nordostunten", "nordostoben"},
        };
        // Shift shares the column of the plain key, and Ctrl+Alt shares that of Ctrl: when both
        // are held, Ctrl decides and the walk goes down, not up.
        const struct
        {
            const char* name;
            int modifiers;
            int column;
        } combinations[] = {
            {"alone", 0, 0},
            {"Shift", Qt::ShiftModifier, 0},
            {"Ctrl", Qt::ControlModifier, 1},
            {"Ctrl+Alt", Qt::ControlModifier | Qt::AltModifier, 1},
            {"Alt", Qt::AltModifier, 2},
        };
        for (int digit = 1; digit <= 9; ++digit) {
            for (const auto& c : combinations) {
                // Digit 7 with Ctrl, for example, reads words[6][1] and expects
                // "nordwestunten\r\n". An empty word stays empty instead of becoming a lone line
                // end, which would be a sent empty line.
                const QByteArray word = words[digit - 1][c.column];
                QTest::addRow("%s keypad %d", c.name, digit)
                    << int(Qt::Key_0 + digit) << c.modifiers
                    << (word.isEmpty() ? QByteArray() : word + "\r\n");
            }
        }
    }
    void theKeypadWalks()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, sent);
        QVERIFY(f->connectToServer());
        // KeypadModifier is what sets a keypad digit apart from the same digit in the main row, as
        // both carry the same key code.
        QTest::keyClick(f->commandBox(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers) | Qt::KeypadModifier);
        QCOMPARE(f->commandBox()->currentText(), QString());
        // For 5 alone `sent` is empty, so only the marker line may have arrived. The received
        // bytes are printed if the check fails.
        QVERIFY2(receivedBeforeALine(sent), f->server.received().constData());
    }

    void keypadKeysNeverReachTheLineAndMainRowDigitsDo()
    {
        QVERIFY(f->connectToServer());
        // A half-typed line is in the box while the keypad is used, so both a character slipping
        // in and a line sent or cleared too early would show.
        QTest::keyClicks(f->commandBox(), "sag ");
        QTest::keyClick(f->commandBox(), Qt::Key_7, Qt::KeypadModifier);
        QTest::keyClick(f->commandBox(), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(f->commandBox(), Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(f->commandBox(), Qt::Key_7);
        // Four keys were pressed after "sag ", and only the main row 7 left a character. Keypad
        // Enter did not submit the line, or the box would have been emptied.
        QCOMPARE(f->commandBox()->currentText(), QString("sag 7"));
        // The line itself is the last thing sent: nothing but the walk went out before it.
        QTest::keyClick(f->commandBox(), Qt::Key_Return);
        QVERIFY(f->server.waitForReceived("sag 7\r\n"));
        QCOMPARE(f->server.received(), QByteArray("nordwesten\r\nsag 7\r\n"));
    }

    void freeButtonsSplitTheirCommandsAtEverySemicolon()
    {
        // The window already exists when this is written, so the click has to use a command stored
        // after the window was built.
        WindowFixture::writeSetting(SettingsKey::buttonsGroup, "button6cmd", "sag a;; sag b;");
        QVERIFY(f->connectToServer());
        QTest::mouseClick(f->child<QPushButton>("btn6"), Qt::LeftButton);
        // Four pieces come from "sag a;; sag b;": "sag a", an empty one, " sag b" with its leading
        // space kept, and an empty one after the last semicolon. Each goes out as a line of its
        // own.
        QVERIFY(f->server.waitForReceived("sag a\r\n\r\n sag b\r\n\r\n"));
        QCOMPARE(f->server.received(), QByteArray("sag a\r\n\r\n sag b\r\n\r\n"));
        // The click must not leave the focus on the button, so that the player can type on at
        // once.
        QCOMPARE(QApplication::focusWidget(), f->commandBox());
    }

    void functionKeysRunTheButtonsWhateverTheModifiersEvenWhenHidden()
    {
        WindowFixture::writeSetting(SettingsKey::buttonsGroup, "buttons_vis", "0");
        WindowFixture::writeSetting(SettingsKey::buttonsGroup, "button1cmd", "eins");
        WindowFixture::writeSetting(SettingsKey::buttonsGroup, "button10cmd", "zehn");
        // The window from init was built before these settings were written, so a second one is
        // made that starts with the buttons hidden.
        f = std::make_unique<WindowFixture>();
        QVERIFY(QTest::qWaitForWindowActive(&f->window()));
        QVERIFY(!f->child<QPushButton>("btn1")->isVisible());
        QVERIFY(f->connectToServer());
        f->commandBox()->setFocus();
        // F4 has no command written here, so "liste" shows that an untouched button keeps its
        // default. Ctrl with F1 and Shift with F10 must run the same commands as the bare keys.
        QTest::keyClick(f->commandBox(), Qt::Key_F4);
        QTest::keyClick(f->commandBox(), Qt::Key_F1, Qt::ControlModifier);
        QTest::keyClick(f->commandBox(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(f->server.waitForReceived("liste\r\neins\r\nzehn\r\n"));
        QCOMPARE(f->server.received(), QByteArray("liste\r\neins\r\nzehn\r\n"));
    }

    void buttonCaptionsCarryTheFunctionKey()
    {
        // The fresh settings file holds no captions, so these are the default texts with the key's
        // name in front.
        QCOMPARE(f->child<QPushButton>("btn1")->text(), QString("F1: Inventar"));
        QCOMPARE(f->child<QPushButton>("btn10")->text(), QString("F10: freier Button 5"));
        QVERIFY(f->child<QPushButton>("btn10")->isVisible());
    }

    // The form gives the menu entries their shortcuts; they are the key table's.
    void theMenuEntriesHaveTheKeyTablesShortcuts()
    {
        const QMap<KeyAction, const char*> entries = {
            {KeyAction::OpenSettings, "actionEinstellungen"},
            {KeyAction::FeatureHelp, "actionFunktionen"},
            {KeyAction::NavigationHelp, "actionNavigation"},
        };
        // The count closes the check in the other direction: a menu row without a known entry
        // fails in the loop, and an entry that no row mentions leaves the count too low.
        int menuRows = 0;
        for (const KeyBinding& row : keyTable()) {
            if (row.place != KeyPlace::Menu) {
                continue;
            }
            ++menuRows;
            const char* name = entries.value(row.action);
            // QMap::value gives a null pointer for an action that is not in the map, so a new menu
            // row without an entry fails here with its number instead of being looked up as a
            // child.
            QVERIFY2(name, qPrintable(QString::number(int(row.action))));
            QCOMPARE(f->child<QAction>(name)->shortcut(),
                     QKeySequence(row.key | int(row.modifiers.held)));
        }
        QCOMPARE(menuRows, entries.size());
    }

    void theHelpTextsArePrintedAtTheBottom()
    {
        // Written out in full so that a change to a single character is noticed. Only the path of
        // the settings file is computed, as it depends on where the test program lies. The text
        // ends without a line end; the navigation text brings its own.
        const QString features =
            "\n\n<Vexto> Funktionen: \n<Vexto> ===========\n\n"
            "<Vexto> => Scrollrad in der Konsole scrollt durch die Ausgabe\n"
            "<Vexto> => Strg + Scrollrad vergrößert/verkleinert die Schriftgröße\n"
            "<Vexto> => Cursortasten navigieren durch die Befehlshistory\n"
            "<Vexto> => Änderungen von Adresse, Port und TLS werden automatisch sofort "
            "gespeichert\n"
            "<Vexto> => Änderungen im Einstellungsmenü werden automatisch sofort gespeichert\n"
            "<Vexto> => In den Einstellungen können Befehle auf den Buttons mit ';' verkettet "
            "werden.\n"
            "           z.B. 'sag test;sag test2'\n"
            "<Vexto> => Wenn Logging gewünscht ist, muss das bei jeder neuen Sitzung neu "
            "aktiviert werden.\n"
            "<Vexto> => Die Eingabezeile wertet Zahlen nur von der Zahlenreihe aus.\n"
            "           Der Nummernblock ist für die Navigation reserviert.\n"
            "<Vexto> => !!! Autologin funktioniert nur MIT hinterlegten Logindaten!\n"
            "<Vexto> => !!! TLS funktioniert nur, wenn es der Server unterstützt!\n"
            "<Vexto> => Die config-Datei liegt unter " +
            QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/Vexto.td") +
            "\n"
            "           Z.B. für Backups wichtig.\n"
            "\n"
            "<Vexto> Mit Screenreader: \n"
            "<Vexto> => Strg + Umschalt + V schaltet Vorlesen an und aus (auch in den "
            "Einstellungen)\n"
            "<Vexto> => Escape in der Eingabezeile hält das Vorlesen sofort an\n"
            "<Vexto> => Strg + 1 bis Strg + 0 (Zahlenreihe) lesen die letzten zehn Zeilen vor,\n"
            "           Strg + 1 die neueste\n"
            "<Vexto> => Strg + Umschalt + L startet den Lesemodus in der Ausgabe:\n"
            "           Pfeiltasten zeilen- und zeichenweise, Strg + Pfeil wortweise,\n"
            "           Pos1/Ende, Strg + Pos1/Ende; Escape oder Tippen kehrt zur Eingabe "
            "zurück\n"
            "<Vexto> => Mit Orca: Orcas Laptop-Belegung lässt den Nummernblock zum Gehen frei\n"
            "           (Orca-Einstellungen, Allgemein, Tastaturbelegung: Laptop)\n"
            "<Vexto> => Orcas Befehl für die Statusleiste liest die letzte Meldung vor";
        QString navigation = "\n\n<Vexto> Navigation: \n<Vexto> ===========\n\n"
                             "<Vexto> => Navigiert wird mit dem Nummernblock (NUM muss aktiv "
                             "sein)\n"
                             "<Vexto> => Die Eingaben können mit Strg und Alt modifiziert "
                             "werden\n\n";
        const char* const names[] = {"nordwest", "nord", "nordost", "ost",
                                     "südost",   "süd",  "südwest", "west"};
        // Runs parallel to `names`: index 0 pairs 7 with "nordwest" and index 4 pairs 3 with
        // "südost". Both arrays must keep the same order, because it is also the order of the
        // printed lines.
        const int digits[] = {7, 8, 9, 6, 3, 2, 1, 4};
        for (int i = 0; i < 8; ++i) {
            // The ending is added here, giving "7 = nordwesten"; with a modifier the level follows
            // the bare name instead, as in "Strg + 7 = nordwestunten".
            navigation += QString("<Vexto> => %1 = %2en\n").arg(digits[i]).arg(names[i]);
        }
        for (const char* modifier : {"Strg", "Alt"}) {
            const QString level = QString(modifier) == "Strg" ? "unten" : "oben";
            navigation += QString("\n<Vexto> => %1 + 5 = %2\n").arg(modifier, level);
            for (int i = 0; i < 8; ++i) {
                navigation += QString("<Vexto> => %1 + %2 = %3%4\n")
                                  .arg(modifier)
                                  .arg(digits[i])
                                  .arg(names[i], level);
            }
        }
        // The last line of the loop already ends in a line end. It is taken off so that the two
        // added next are the only ones at the end.
        navigation.chop(1);
        navigation += "\n\n";
        const QString start = f->consoleText();

        // The focus starts in the console so that the last check can tell whether the help keys
        // bring it back to the box. keyClick delivers to the widget it is given, whatever has the
        // focus.
        f->console()->setFocus();
        QTest::keyClick(f->commandBox(), Qt::Key_F11);
        QCOMPARE(f->consoleText(), start + features);
        QTest::keyClick(f->commandBox(), Qt::Key_F12);
        QCOMPARE(f->consoleText(), start + features + navigation);
        // The help is longer than what was there before, so the newest text is in view only if the
        // console scrolled along.
        QCOMPARE(f->console()->verticalScrollBar()->value(),
                 f->console()->verticalScrollBar()->maximum());
        QCOMPARE(QApplication::focusWidget(), f->commandBox());
    }
};

// Supplies main() with a QApplication. The .moc file has to be included because the class with
// Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
