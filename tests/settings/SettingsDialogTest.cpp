/*
 * Drives the settings dialog with simulated key presses and mouse clicks and compares its widgets,
 * its style sheets and the settings file with expected values. What the tests and the dialog share
 * is the file on disk: a test seeds it first, builds Settings on it, types, and reads the file
 * back through readSetting or allValues. The file is reset before every test function and every
 * data row, so no row sees what another one stored. A function ending in _data fills the table
 * whose rows the function of the same name then fetches one at a time.
 */
#include "DialogFixture.h"

#include "settings/PasswordStore.h"
#include "settings/Settings.h"
#include "settings/SettingsModel.h"
#include "themes/Themes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Looks through all descendants for one with this object name that is also a T, so a widget of the
// right name but another type counts as missing. A missing widget ends the whole test program
// through qFatal, because a QVERIFY in a helper would only leave the helper and the caller would
// go on with a null pointer. The dialog owns the widget returned.
template <class T> T* child(QWidget& dialog, const QString& name)
{
    auto* widget = dialog.findChild<T*>(name);
    if (!widget) {
        qFatal("no widget %s", qPrintable(name));
    }
    return widget;
}

// Every key of both groups with its current value.
QMap<QString, QString> allValues()
{
    // Opened anew on each call and deleted on return, so the map is a snapshot that later writes
    // do not change.
    std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
    QMap<QString, QString> values;
    // allKeys() called outside a group returns full paths such as "User/speech_silent", so tests
    // must use the form group/key when they change an expected entry.
    for (const QString& key : settings->allKeys()) {
        values.insert(key, settings->value(key).toString());
    }
    return values;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and treats initTestCase, init and
// names ending in _data specially. A renamed _data slot would lose its test function and leave
// QFETCH without data.
class SettingsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void everyThemeColoursTheNamedWidgets_data();
    void everyThemeColoursTheNamedWidgets();
    void aModeOutsideTheThemesLeavesTheDefaultLook();
    void choosingAThemeStoresItAndRecoloursTheDialogAtOnce();
    void theFormTabsThroughTheFieldsInOrderAndUsesCarolingiaForLabels();

    void loadingFillsTheWidgetsAndWritesNothing_data();
    void loadingFillsTheWidgetsAndWritesNothing();
    void everyKeystrokeInAFieldIsStoredUnderItsOwnKeyAlone_data();
    void everyKeystrokeInAFieldIsStoredUnderItsOwnKeyAlone();
    void aDialogOnAnotherOwnersModelAnnouncesEveryEditThere();
    void everyPasswordKeystrokeStoresAFreshEncryptedValue();
    void aClearedPasswordFieldStoresTheEmptyValue();
    void hidingTheButtonsStoresZeroAndShowingThemStoresOne();
    void vorlesenShowsTheStoredSettingAndStoresEveryChange();
    void vorlesenSwitchedWhileTheDialogWasClosedShowsWhenItOpensAgain();
    void silentLinesAreShownAndEveryKeystrokeStoresThemUnderOneKey();

    void returnOrEnterPressesNothing_data();
    void returnOrEnterPressesNothing();
    void escapeOrSchliessenClosesAndKeepsWhatWasTyped_data();
    void escapeOrSchliessenClosesAndKeepsWhatWasTyped();
};

void SettingsDialogTest::initTestCase()
{
    // addApplicationFont returns -1 when the font cannot be loaded. It is registered once for the
    // whole run, before a dialog is built.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/carolingia.ttf")) >= 0);
}

void SettingsDialogTest::init()
{
    // Some tests count on the values this leaves behind: button 3 has the command "info", so
    // typing "ab" into leCMD3 gives "infoab", and speech reads "0".
    resetSettingsFile();
}

void SettingsDialogTest::everyThemeColoursTheNamedWidgets_data()
{
    // The rows have to supply the columns mode, background and foreground, since the test fetches
    // them by these names.
    addThemeRows();
}

void SettingsDialogTest::everyThemeColoursTheNamedWidgets()
{
    QFETCH(int, mode);
    QFETCH(QString, background);
    QFETCH(QString, foreground);
    // Stored before the dialog is built, so that the dialog finds the theme when it loads.
    writeSetting(SettingsKey::userGroup, SettingsKey::mode, mode);

    Settings dialog;
    dialog.show();

    QCOMPARE(dialog.styleSheet(),
             QStringLiteral("background-color: %1; color: %2;").arg(background, foreground));
    const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
    // The 22 are leChar, lePW and a label and a command field for each of ten buttons. An editable
    // combo box would bring a line edit of its own and break this count.
    QCOMPARE(edits.size(), 22);
    for (QLineEdit* edit : edits) {
        // %1 stands in the pattern twice and both places get the foreground, so a selection shows
        // the theme's two colours swapped.
        QCOMPARE(edit->styleSheet(),
                 QStringLiteral("border: 2px solid; border-color: %1; selection-background-color: "
                                "%1; selection-color: %2;")
                     .arg(foreground, background));
    }
    QCOMPARE(child<QPushButton>(dialog, "btnClose")->styleSheet(),
             QStringLiteral("QPushButton{border: 2px solid; border-color: %1;} "
                            "QPushButton:hover{background-color: %1; color: %2;}")
                 .arg(foreground, background));
    QCOMPARE(child<QComboBox>(dialog, "cmbTheme")->styleSheet(),
             QStringLiteral("border: 2px solid; border-color: %1;").arg(foreground));
    for (const char* box : {"cbVis", "cbSpeech"}) {
        QCOMPARE(child<QCheckBox>(dialog, box)->styleSheet(),
                 QStringLiteral("QCheckBox::indicator{border: 1px solid; border-color: %1;} "
                                "QCheckBox::indicator:checked{background-color: %1;}")
                     .arg(foreground));
    }
    // Labels carry no sheet of their own; the dialog's sheet has no selector and therefore reaches
    // its children too.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        QVERIFY(label->styleSheet().isEmpty());
    }
}

void SettingsDialogTest::aModeOutsideTheThemesLeavesTheDefaultLook()
{
    // The themes are numbered 0 to 3, so 7 names none of them. No widget may get a sheet then, and
    // the unknown number has to stay in the file instead of being replaced by a valid one.
    writeSetting(SettingsKey::userGroup, SettingsKey::mode, 7);
    Settings dialog;
    dialog.show();
    QCOMPARE(widgetsWithSheets(dialog), QStringList());
    QCOMPARE(readSetting(SettingsKey::userGroup, SettingsKey::mode), QStringLiteral("7"));
}

void SettingsDialogTest::choosingAThemeStoresItAndRecoloursTheDialogAtOnce()
{
    Settings dialog;
    dialog.show();
    auto* theme = child<QComboBox>(dialog, "cmbTheme");
    QCOMPARE(theme->count(), 4);
    // The index of an entry is the number stored under mode, so the order of the entries has to
    // follow the values of the enum. Inserting a theme in the middle would change the meaning of
    // files already written.
    QCOMPARE(theme->itemText(int(Enums::Themes::dark)), QStringLiteral("Darkmode"));
    QCOMPARE(theme->itemText(int(Enums::Themes::light)), QStringLiteral("Lightmode"));
    QCOMPARE(theme->itemText(int(Enums::Themes::green)), QStringLiteral("grün monochrom"));
    QCOMPARE(theme->itemText(int(Enums::Themes::bernstein)), QStringLiteral("bernstein"));

    // End selects the last entry of a closed combo box: with four entries that is index 3, so "3"
    // is stored and the amber colours apply. Home goes back to index 0 in the same way. The dialog
    // stays open, so the sheet has to change without a reload.
    QTest::keyClick(theme, Qt::Key_End);

    QCOMPARE(theme->currentText(), QStringLiteral("bernstein"));
    QCOMPARE(readSetting(SettingsKey::userGroup, SettingsKey::mode), QStringLiteral("3"));
    QCOMPARE(dialog.styleSheet(),
             QStringLiteral("background-color: rgb(0, 0, 0); color: rgb(238, 160, 64);"));

    QTest::keyClick(theme, Qt::Key_Home);
    QCOMPARE(readSetting(SettingsKey::userGroup, SettingsKey::mode), QStringLiteral("0"));
    QCOMPARE(dialog.styleSheet(),
             QStringLiteral("background-color: rgb(58, 58, 58); color: rgb(235, 235, 235);"));
}

void SettingsDialogTest::theFormTabsThroughTheFieldsInOrderAndUsesCarolingiaForLabels()
{
    Settings dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Einstellungen"));
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);

    QStringList expected = {"cmbTheme", "cbVis", "cbSpeech", "leChar", "lePW"};
#ifdef Q_OS_WIN
    // Index 3 lies behind cbSpeech, so on Windows the additional combo box comes between it and
    // leChar.
    expected.insert(3, "cmbSpeechOutput");
#endif
    // Label and command alternate: leButtonText1, leCMD1, leButtonText2, leCMD2 and so on up to
    // leCMD10.
    for (int n = 1; n <= 10; ++n) {
        expected << QStringLiteral("leButtonText%1").arg(n) << QStringLiteral("leCMD%1").arg(n);
    }
    expected << "txtSilent"
             << "btnClose";
    QStringList order;
    QWidget* widget = child<QComboBox>(dialog, "cmbTheme");
    // The focus chain is a ring that also holds widgets Tab never stops at, such as labels and the
    // dialog itself, hence the filter. The loop tests its end after the first step because it
    // starts on the very widget that ends it.
    do {
        // The dialog is not shown in this test, so isVisible() would be false for each widget;
        // isVisibleTo asks whether the widget would show if the dialog did.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&dialog)) {
            order << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget->objectName() != QLatin1String("cmbTheme"));
    QCOMPARE(order, expected);

    QVERIFY(child<QLineEdit>(dialog, "lePW")->echoMode() == QLineEdit::Password);
    // Filled one by one, because a list of QLabel pointers does not convert to a list of QWidget
    // pointers.
    QList<QWidget*> carolingia;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        carolingia << label;
    }
    // Counted before the two check boxes join the list: 16 labels are expected, and 18 widgets
    // then have their font checked.
    QCOMPARE(carolingia.size(), 16);
    carolingia << child<QCheckBox>(dialog, "cbVis") << child<QCheckBox>(dialog, "cbSpeech");
    for (QWidget* labelled : carolingia) {
        QCOMPARE(labelled->font().family(), QStringLiteral("Carolingia"));
        QCOMPARE(labelled->font().pointSize(), 15);
        QCOMPARE(labelled->font().weight(), 1);
    }
    QCOMPARE(child<QLineEdit>(dialog, "leCMD1")->font().pointSize(), 11);
}

// cbVis says "hide" while the file says "visible", so the two are opposites: "0" checks the box
// and "1" leaves it unchecked. A number that means neither, here 5, leaves it unchecked as well.
void SettingsDialogTest::loadingFillsTheWidgetsAndWritesNothing_data()
{
    QTest::addColumn<QString>("visible");
    QTest::addColumn<bool>("hideChecked");
    QTest::newRow("buttons hidden") << "0" << true;
    QTest::newRow("buttons shown") << "1" << false;
    QTest::newRow("unknown visibility") << "5" << false;
}

void SettingsDialogTest::loadingFillsTheWidgetsAndWritesNothing()
{
    QFETCH(QString, visible);
    QFETCH(bool, hideChecked);
    // The key and the encrypted password are taken before the file is truncated below and go back
    // into it together, so the password still belongs to the key beside it.
    const QString key = readSetting(SettingsKey::userGroup, SettingsKey::key);
    const QString storedPassword = PasswordStore().encrypt(QStringLiteral("geheim"));

    // Written by hand: any write through the settings facility would rewrite the file in its
    // own layout and drop the comment.
    QFile file(settingsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only some keys are written, so a field whose key is absent has to stay empty: button1text is
    // there and button1cmd is not, which is why leCMD1 is expected empty below. The quotes around
    // "schau;info" keep the semicolon part of the value.
    file.write("; von Hand geschrieben\n"
               "[User]\n"
               "mode=2\n"
               "login=Thorin\n"
               "pass=" +
               storedPassword.toUtf8() + "\nkey=" + key.toUtf8() +
               "\n\n[Buttons]\n"
               "button1text=Inventar\n"
               "button3cmd=\"schau;info\"\n"
               "button10text=Zaubern\n"
               "button10cmd=zaubere feuerball\n"
               "buttons_vis=" +
               visible.toUtf8() + "\n");
    file.close();
    const QByteArray before = settingsFileBytes();

    {
        // The dialog lives in a block of its own and is destroyed before the bytes are compared,
        // so a write made while loading, showing, closing or being destroyed would be noticed.
        Settings dialog;
        QCOMPARE(child<QComboBox>(dialog, "cmbTheme")->currentIndex(), 2);
        QCOMPARE(child<QLineEdit>(dialog, "leChar")->text(), QStringLiteral("Thorin"));
        QCOMPARE(child<QLineEdit>(dialog, "lePW")->text(), QStringLiteral("geheim"));
        QCOMPARE(child<QLineEdit>(dialog, "leButtonText1")->text(), QStringLiteral("Inventar"));
        QCOMPARE(child<QLineEdit>(dialog, "leCMD3")->text(), QStringLiteral("schau;info"));
        QCOMPARE(child<QLineEdit>(dialog, "leButtonText10")->text(), QStringLiteral("Zaubern"));
        QCOMPARE(child<QLineEdit>(dialog, "leCMD10")->text(), QStringLiteral("zaubere feuerball"));
        QCOMPARE(child<QLineEdit>(dialog, "leCMD1")->text(), QString());
        QCOMPARE(child<QCheckBox>(dialog, "cbVis")->isChecked(), hideChecked);
        dialog.show();
        dialog.close();
    }
    QCOMPARE(settingsFileBytes(), before);
}

// One row for leChar and two for each button. lePW is left out because its stored text is
// encrypted and cannot be compared with what was typed; it has its own tests.
void SettingsDialogTest::everyKeystrokeInAFieldIsStoredUnderItsOwnKeyAlone_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::newRow("leChar -> login") << "leChar" << SettingsKey::userGroup << SettingsKey::login;
    for (int n = 1; n <= SettingsKey::buttonCount; ++n) {
        const QString text = QStringLiteral("leButtonText%1").arg(n);
        const QString cmd = QStringLiteral("leCMD%1").arg(n);
        QTest::newRow(qPrintable(text + " -> " + SettingsKey::buttonText(n)))
            << text << SettingsKey::buttonsGroup << SettingsKey::buttonText(n);
        QTest::newRow(qPrintable(cmd + " -> " + SettingsKey::buttonCmd(n)))
            << cmd << SettingsKey::buttonsGroup << SettingsKey::buttonCmd(n);
    }
}

void SettingsDialogTest::everyKeystrokeInAFieldIsStoredUnderItsOwnKeyAlone()
{
    QFETCH(QString, field);
    QFETCH(QString, group);
    QFETCH(QString, key);
    // Kept in a variable because constData() points into it, and the lambda below still uses that
    // pointer on later keystrokes.
    const QByteArray groupName = group.toLatin1();
    // Starting from a text that is not empty makes the deletion below a change of its own, which
    // has to be stored too.
    writeSetting(groupName.constData(), key, QStringLiteral("alt"));

    Settings dialog;
    dialog.show();
    auto* edit = child<QLineEdit>(dialog, field);
    QStringList stored;
    // Connected after the dialog was built: Qt calls slots in the order of connection, so slots
    // the dialog has connected to this signal before have run when the file is read here.
    connect(edit, &QLineEdit::textChanged, this,
            [&] { stored << readSetting(groupName.constData(), key); });
    // Taken once the dialog is open, so whatever differs at the end was stored by the typing. Only
    // the entry of the field's own key is changed in it before the comparison.
    QMap<QString, QString> expected = allValues();

    // Ctrl+A only selects and adds nothing to the list. Backspace then stores "", and the four
    // characters that follow store "n", "nö", "nö;" and "nö;x", which makes five entries.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_N);
    // The text is handed over with the key because ö is not an ASCII character, which the shorter
    // key helpers start from.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Odiaeresis, QStringLiteral("ö"),
                        Qt::NoModifier);
    QTest::keyClicks(edit, QStringLiteral(";x"));

    QCOMPARE(stored, QStringList({"", "n", "nö", "nö;", "nö;x"}));
    expected[group + '/' + key] = QStringLiteral("nö;x");
    QCOMPARE(allValues(), expected);
}

// As the main window hands it its model: what the dialog stores, the window hears of at once.
void SettingsDialogTest::aDialogOnAnotherOwnersModelAnnouncesEveryEditThere()
{
    // Declared before the dialog so that it is destroyed after it; the dialog works on this object
    // and not on a model of its own.
    SettingsModel model;
    QSignalSpy changes(&model, &SettingsModel::changed);
    Settings dialog(model);
    dialog.show();
    QTest::keyClicks(child<QLineEdit>(dialog, "leCMD3"), QStringLiteral("ab"));
    QTest::keyClick(child<QCheckBox>(dialog, "cbVis"), Qt::Key_Space);
    QTest::keyClicks(child<QLineEdit>(dialog, "leChar"), QStringLiteral("T"));
    // Two letters in leCMD3, one toggle of cbVis and one letter in leChar make four announcements.
    // A loading step that announced its values, or one signal for several keystrokes, would change
    // the count.
    QCOMPARE(changes.count(), 4);
    QCOMPARE(model.button(3).command, QString("infoab"));
    // Checking cbVis hides the buttons, so the model has to say false here.
    QCOMPARE(model.buttonsVisible(), std::optional<bool>(false));
    QCOMPARE(model.login(), QString("T"));
}

void SettingsDialogTest::everyPasswordKeystrokeStoresAFreshEncryptedValue()
{
    Settings dialog;
    dialog.show();
    auto* password = child<QLineEdit>(dialog, "lePW");
    QStringList stored;
    connect(password, &QLineEdit::textChanged, this,
            [&] { stored << readSetting(SettingsKey::userGroup, SettingsKey::pass); });

    QTest::keyClicks(password, QStringLiteral("Geh31m!"));

    // Seven characters typed, seven values stored. Entry i has to decrypt to the first i + 1
    // characters, so stored[2] gives "Geh". The decrypting PasswordStore is a separate object, so
    // the stored text has to be enough without anything the dialog remembers.
    QCOMPARE(stored.size(), 7);
    PasswordStore store;
    for (int i = 0; i < stored.size(); ++i) {
        QVERIFY2(stored[i].size() > 32, qPrintable(stored[i]));
        QCOMPARE(store.decrypt(stored[i]), QStringLiteral("Geh31m!").left(i + 1));
    }
    QVERIFY(!settingsFileBytes().contains("Geh31m"));
}

void SettingsDialogTest::aClearedPasswordFieldStoresTheEmptyValue()
{
    writeSetting(SettingsKey::userGroup, SettingsKey::pass,
                 PasswordStore().encrypt(QStringLiteral("alt")));
    Settings dialog;
    dialog.show();
    auto* password = child<QLineEdit>(dialog, "lePW");
    QCOMPARE(password->text(), QStringLiteral("alt"));

    QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(password, Qt::Key_Backspace);

    // An emptied field has to store "" itself and not an encrypted empty text, which would look as
    // if a password were set.
    QCOMPARE(password->text(), QString());
    const QString stored = readSetting(SettingsKey::userGroup, SettingsKey::pass);
    QCOMPARE(stored, QString());
}

void SettingsDialogTest::hidingTheButtonsStoresZeroAndShowingThemStoresOne()
{
    writeSetting(SettingsKey::buttonsGroup, SettingsKey::buttonsVisible, QStringLiteral("0"));
    Settings dialog;
    dialog.show();
    auto* hide = child<QCheckBox>(dialog, "cbVis");
    QVERIFY(hide->isChecked());

    // Toggled once by keyboard and once by mouse, as both ways have to reach the file. Unchecking
    // means the buttons are visible, hence "1".
    QTest::keyClick(hide, Qt::Key_Space);
    QVERIFY(!hide->isChecked());
    QCOMPARE(readSetting(SettingsKey::buttonsGroup, SettingsKey::buttonsVisible),
             QStringLiteral("1"));

    QTest::mouseClick(hide, Qt::LeftButton);
    QVERIFY(hide->isChecked());
    QCOMPARE(readSetting(SettingsKey::buttonsGroup, SettingsKey::buttonsVisible),
             QStringLiteral("0"));
}

void SettingsDialogTest::vorlesenShowsTheStoredSettingAndStoresEveryChange()
{
    QCOMPARE(readSetting(SettingsKey::userGroup, SettingsKey::speech), QStringLiteral("0"));
    writeSetting(SettingsKey::userGroup, SettingsKey::speech, QStringLiteral("1"));
    Settings dialog;
    dialog.show();
    auto* speech = child<QCheckBox>(dialog, "cbSpeech");
    QCOMPARE(speech->text(), QStringLiteral("Vorlesen"));
    QVERIFY(speech->isChecked());

    QTest::keyClick(speech, Qt::Key_Space);
    QCOMPARE(readSetting(SettingsKey::userGroup, SettingsKey::speech), QStringLiteral("0"));
    QTest::keyClick(speech, Qt::Key_Space);
    QCOMPARE(readSetting(SettingsKey::userGroup, SettingsKey::speech), QStringLiteral("1"));
}

void SettingsDialogTest::vorlesenSwitchedWhileTheDialogWasClosedShowsWhenItOpensAgain()
{
    Settings dialog;
    dialog.show();
    auto* speech = child<QCheckBox>(dialog, "cbSpeech");
    QVERIFY(!speech->isChecked());
    dialog.hide();
    // As the main window's Ctrl+Shift+V does.
    writeSetting(SettingsKey::userGroup, SettingsKey::speech, QStringLiteral("1"));
    // The same dialog object is shown a second time, so the box can only be right if showing it
    // reads the setting again. The stored "1" must survive that refresh, and the next key press
    // has to toggle from the refreshed state, giving "0".
    dialog.show();
    QVERIFY(speech->isChecked());
    QCOMPARE(readSetting(SettingsKey::userGroup, SettingsKey::speech), QStringLiteral("1"));

    QTest::keyClick(speech, Qt::Key_Space);
    QCOMPARE(readSetting(SettingsKey::userGroup, SettingsKey::speech), QStringLiteral("0"));
}

void SettingsDialogTest::silentLinesAreShownAndEveryKeystrokeStoresThemUnderOneKey()
{
    writeSetting(SettingsKey::userGroup, SettingsKey::speechSilent, QStringLiteral("Es regnet*"));
    QMap<QString, QString> expected = allValues();
    Settings dialog;
    dialog.show();
    auto* silent = child<QPlainTextEdit>(dialog, "txtSilent");
    QCOMPARE(silent->toPlainText(), QStringLiteral("Es regnet*"));
    QCOMPARE(silent->accessibleName(), QStringLiteral("Stumme Zeilen"));

    // Without this the new text would go in front of the stored line, as the cursor of a freshly
    // filled editor stands at the start.
    silent->moveCursor(QTextCursor::End);
    QTest::keyClick(silent, Qt::Key_Return);
    QTest::keyClicks(silent, QStringLiteral("* winkt*"));
    // Return types a line break here, and all lines stay in one value under one key, separated by
    // "\n". The other keys have to keep their values.
    expected[QStringLiteral("User/speech_silent")] = QStringLiteral("Es regnet*\n* winkt*");
    QCOMPARE(allValues(), expected);
    // Tab leaves the field rather than typing a tab into a pattern.
    QTest::keyClick(silent, Qt::Key_Tab);
    QCOMPARE(silent->toPlainText(), QStringLiteral("Es regnet*\n* winkt*"));
}

void SettingsDialogTest::returnOrEnterPressesNothing_data()
{
    QTest::addColumn<QString>("target");
    // The key travels as an int because a column needs a type known to Qt's meta-object system;
    // the test casts it back to Qt::Key.
    QTest::addColumn<int>("key");
    QTest::newRow("Return in leChar") << "leChar" << int(Qt::Key_Return);
    QTest::newRow("Enter in lePW") << "lePW" << int(Qt::Key_Enter);
    QTest::newRow("Return in leCMD5") << "leCMD5" << int(Qt::Key_Return);
    QTest::newRow("Return in cmbTheme") << "cmbTheme" << int(Qt::Key_Return);
    QTest::newRow("Enter in cmbTheme") << "cmbTheme" << int(Qt::Key_Enter);
    QTest::newRow("Return on the focused Schließen") << "btnClose" << int(Qt::Key_Return);
    QTest::newRow("Return to the dialog itself") << "Settings" << int(Qt::Key_Return);
}

// QDialog answers a Return or Enter that reaches it by clicking its default button, and a push
// button in a dialog can become that button unless told otherwise. Typing Return in a field could
// then close the dialog, so the click, the end of the dialog and the stored values are all
// watched.
void SettingsDialogTest::returnOrEnterPressesNothing()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    Settings dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto* close = child<QPushButton>(dialog, "btnClose");
    QSignalSpy pressed(close, &QPushButton::clicked);
    // open() returns at once, while exec() would block in its own event loop and never reach the
    // key press below.
    dialog.open();
    // findChild looks at descendants only, so the dialog would not find itself by name and child()
    // would end the run.
    QWidget* widget = target == dialog.objectName() ? &dialog : child<QWidget>(dialog, target);
    widget->setFocus();
    const QMap<QString, QString> before = allValues();

    QTest::keyClick(widget, Qt::Key(key));

    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(allValues(), before);
}

void SettingsDialogTest::escapeOrSchliessenClosesAndKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("Escape in leCMD3") << "leCMD3";
    QTest::newRow("Escape in cmbTheme") << "cmbTheme";
    QTest::newRow("click on Schließen") << "btnClose";
}

void SettingsDialogTest::escapeOrSchliessenClosesAndKeepsWhatWasTyped()
{
    QFETCH(QString, target);
    Settings dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    auto* command = child<QLineEdit>(dialog, "leCMD3");
    command->setFocus();
    // The text is stored while it is typed, so Escape, by which a QDialog is rejected, has nothing
    // left to discard: "info" followed by "abc" stays in the file as "infoabc".
    QTest::keyClicks(command, QStringLiteral("abc"));

    QWidget* widget = child<QWidget>(dialog, target);
    if (target == QLatin1String("btnClose")) {
        QTest::mouseClick(widget, Qt::LeftButton);
    } else {
        QTest::keyClick(widget, Qt::Key_Escape);
    }

    QVERIFY(!dialog.isVisible());
    // Exactly one signal: a way of closing that ended the dialog twice would reach its listeners
    // twice.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(readSetting(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(3)),
             QStringLiteral("infoabc"));
}

// Creates a QApplication, which widgets need. The .moc file has to be included after the class
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
