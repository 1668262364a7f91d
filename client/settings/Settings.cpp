/*
 * Fills the settings dialog from a SettingsModel and writes each edit back through it as it
 * happens. setUp builds the widgets, loads the stored values and only then connects the change
 * signals, an order that keeps loading from counting as editing. The password passes through
 * PasswordStore both ways, so the model holds only its encrypted form. Theme, speech switch and
 * speech output are brought up to date again whenever the dialog is shown, since the model may be
 * shared with other code.
 */
#include "settings/Settings.h"
#include "ui_Settings.h"

#include "accessibility/AccessibleParts.h"
#include "accessibility/SpeechOutputs.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsModel.h"
#include "themes/Themes.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace {
constexpr char fontFamily[] = "Carolingia";
constexpr int labelPointSize = 15;
// On Qt 5's 0 … 99 scale: the face is drawn as thin as it goes.
constexpr int fontWeight = 1;

using TextSlot = void (Settings::*)(const QString&);
} // namespace

// ownSettings is declared before the settings reference and so exists by the time the reference is
// bound to it.
Settings::Settings(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Settings>()),
      ownSettings(std::make_unique<SettingsModel>()), settings(*ownSettings)
{
    setUp();
}

// Keeps a reference only, so the given model has to outlive the dialog; ownSettings stays null.
Settings::Settings(SettingsModel& settings, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Settings>()), settings(settings)
{
    setUp();
}

void Settings::setUp()
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Has to exist before loadValues, which decrypts the stored password with it.
    passwordStore = std::make_unique<PasswordStore>(settings);
    // The box's index is the theme's number.
    for (const Theme& theme : themes) {
        // ThemeChanged stores the index as it is, so the items must keep the order of themes.
        ui->cmbTheme->addItem(tr(theme.name));
    }
    const QVector<SpeechOutput> outputs = SpeechOutputs::built();
    // The item shows the label and carries the stored value as its data; speechOutputChanged and
    // showEvent go by the data, so the order of the items is free.
    for (const SpeechOutput output : outputs) {
        ui->cmbSpeechOutput->addItem(SpeechOutputs::label(output),
                                     SpeechOutputs::settingValue(output));
    }
    // With one output there is nothing to choose.
    ui->cmbSpeechOutput->setVisible(outputs.size() > 1);
    // Loaded before the signals are connected, so filling the widgets writes nothing.
    loadValues();
    // Reads the theme number from the model, not from the box.
    applyTheme();
    connectSignals();

    const QFont font(QLatin1String(fontFamily), labelPointSize, fontWeight, false);
    // Reaches only labels that exist by now; one created later would need the font set separately.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setFont(font);
    }
    ui->cbVis->setFont(font);
    ui->cbSpeech->setFont(font);
    AccessibleParts::nameComboBoxParts(ui->cmbTheme, tr("Themes"));
    AccessibleParts::nameComboBoxParts(ui->cmbSpeechOutput, tr("Vorlesen durch"));
    AccessibleParts::nameScrollBars(ui->txtSilent);
}

Settings::~Settings() = default;

// Pairs the fields by button number, with button 1 at index 0. loadValues and connectSignals both
// count on this order.
std::array<Settings::ButtonEdits, 10> Settings::buttonEdits() const
{
    return {{{ui->leButtonText1, ui->leCMD1},
             {ui->leButtonText2, ui->leCMD2},
             {ui->leButtonText3, ui->leCMD3},
             {ui->leButtonText4, ui->leCMD4},
             {ui->leButtonText5, ui->leCMD5},
             {ui->leButtonText6, ui->leCMD6},
             {ui->leButtonText7, ui->leCMD7},
             {ui->leButtonText8, ui->leCMD8},
             {ui->leButtonText9, ui->leCMD9},
             {ui->leButtonText10, ui->leCMD10}}};
}

// Must run before connectSignals. Otherwise each setText would write its value straight back, and
// the password would be encrypted and stored anew just by opening the dialog.
void Settings::loadValues()
{
    ui->cmbTheme->setCurrentIndex(settings.theme());
    ui->leChar->setText(settings.login());
    const QString pass = settings.storedPassword();
    // An empty value means no password is stored, so there is nothing to decrypt.
    if (!pass.isEmpty()) {
        ui->lePW->setText(passwordStore->decrypt(pass));
    }
    ui->txtSilent->setPlainText(settings.silentLines());
    const auto edits = buttonEdits();
    for (int n = 1; n <= SettingsModel::buttonCount; ++n) {
        // The model counts buttons from 1 and the array from 0: button 10 sits in edits[9].
        const SettingsModel::FreeButton button = settings.button(n);
        edits[n - 1].label->setText(button.label);
        edits[n - 1].command->setText(button.command);
    }
    // The box says "hide": checked when the buttons are not shown.
    if (settings.buttonsVisible() == false) {
        ui->cbVis->setChecked(true);
    }
}

void Settings::connectSignals()
{
    // Entry i serves button i + 1, in step with buttonEdits; two swapped entries would compile and
    // store a text under the wrong button.
    static constexpr TextSlot textSlots[] = {
        &Settings::Button1TextChanged, &Settings::Button2TextChanged, &Settings::Button3TextChanged,
        &Settings::Button4TextChanged, &Settings::Button5TextChanged, &Settings::Button6TextChanged,
        &Settings::Button7TextChanged, &Settings::Button8TextChanged, &Settings::Button9TextChanged,
        &Settings::Button10TextChanged};
    static constexpr TextSlot cmdSlots[] = {
        &Settings::Button1CMDChanged, &Settings::Button2CMDChanged, &Settings::Button3CMDChanged,
        &Settings::Button4CMDChanged, &Settings::Button5CMDChanged, &Settings::Button6CMDChanged,
        &Settings::Button7CMDChanged, &Settings::Button8CMDChanged, &Settings::Button9CMDChanged,
        &Settings::Button10CMDChanged};

    // SIGNAL and SLOT are matched by name at run time: renaming such a slot still compiles, but
    // the connection then fails with no more than a warning.
    connect(ui->cmbTheme, SIGNAL(currentIndexChanged(int)), this, SLOT(ThemeChanged(int)));
    connect(ui->btnClose, SIGNAL(clicked()), this, SLOT(btnClose()));
    connect(ui->leChar, SIGNAL(textChanged(QString)), this, SLOT(UserChanged(QString)));
    connect(ui->lePW, SIGNAL(textChanged(QString)), this, SLOT(PasswordChanged(QString)));
    const auto edits = buttonEdits();
    for (int i = 0; i < SettingsModel::buttonCount; ++i) {
        connect(edits[i].label, &QLineEdit::textChanged, this, textSlots[i]);
        connect(edits[i].command, &QLineEdit::textChanged, this, cmdSlots[i]);
    }
    connect(ui->cbVis, SIGNAL(stateChanged(int)), this, SLOT(visChanged(int)));
    connect(ui->cbSpeech, &QCheckBox::stateChanged, this, &Settings::speechChanged);
    // Qt 5 has this signal with an int and with a QString, so the overload has to be picked.
    connect(ui->cmbSpeechOutput, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Settings::speechOutputChanged);
    // This signal carries no text, so the whole field is read and stored on each change.
    connect(ui->txtSilent, &QPlainTextEdit::textChanged, this,
            [this] { settings.setSilentLines(ui->txtSilent->toPlainText()); });
}

void Settings::btnClose()
{
    close();
}

void Settings::UserChanged(const QString& txt)
{
    settings.setLogin(txt);
}

// Runs on every change of the text: typing "abc" letter by letter stores an encrypted "a", then
// "ab", then "abc".
void Settings::PasswordChanged(const QString& txt)
{
    // An empty field is no password: the empty value, which keeps the automatic login off.
    settings.setStoredPassword(txt.isEmpty() ? QString() : passwordStore->encrypt(txt));
}

// Takes only the two definite states; a partially checked box writes nothing.
void Settings::speechChanged(int val)
{
    if (val == Qt::Checked || val == Qt::Unchecked) {
        settings.setSpeech(val == Qt::Checked);
    }
}

void Settings::speechOutputChanged(int idx)
{
    // An index of -1, when nothing is selected, has no data and stores an empty text, which leaves
    // the choice of output open.
    settings.setSpeechOutput(ui->cmbSpeechOutput->itemData(idx).toString());
}

// The box says "hide".
void Settings::visChanged(int val)
{
    if (val == Qt::Checked || val == Qt::Unchecked) {
        // Inverted: checking the box stores false.
        settings.setButtonsVisible(val == Qt::Unchecked);
    }
}

// The twenty slots from here on differ only in the button number and in whether they store label
// or command. The number is fixed in each body and must agree with the slot's place in
// connectSignals.
void Settings::Button1TextChanged(const QString& txt)
{
    settings.setButtonLabel(1, txt);
}

void Settings::Button1CMDChanged(const QString& txt)
{
    settings.setButtonCommand(1, txt);
}

void Settings::Button2TextChanged(const QString& txt)
{
    settings.setButtonLabel(2, txt);
}

void Settings::Button2CMDChanged(const QString& txt)
{
    settings.setButtonCommand(2, txt);
}

void Settings::Button3TextChanged(const QString& txt)
{
    settings.setButtonLabel(3, txt);
}

void Settings::Button3CMDChanged(const QString& txt)
{
    settings.setButtonCommand(3, txt);
}

void Settings::Button4TextChanged(const QString& txt)
{
    settings.setButtonLabel(4, txt);
}

void Settings::Button4CMDChanged(const QString& txt)
{
    settings.setButtonCommand(4, txt);
}

void Settings::Button5TextChanged(const QString& txt)
{
    settings.setButtonLabel(5, txt);
}

void Settings::Button5CMDChanged(const QString& txt)
{
    settings.setButtonCommand(5, txt);
}

void Settings::Button6TextChanged(const QString& txt)
{
    settings.setButtonLabel(6, txt);
}

void Settings::Button6CMDChanged(const QString& txt)
{
    settings.setButtonCommand(6, txt);
}

void Settings::Button7TextChanged(const QString& txt)
{
    settings.setButtonLabel(7, txt);
}

void Settings::Button7CMDChanged(const QString& txt)
{
    settings.setButtonCommand(7, txt);
}

void Settings::Button8TextChanged(const QString& txt)
{
    settings.setButtonLabel(8, txt);
}

void Settings::Button8CMDChanged(const QString& txt)
{
    settings.setButtonCommand(8, txt);
}

void Settings::Button9TextChanged(const QString& txt)
{
    settings.setButtonLabel(9, txt);
}

void Settings::Button9CMDChanged(const QString& txt)
{
    settings.setButtonCommand(9, txt);
}

void Settings::Button10TextChanged(const QString& txt)
{
    settings.setButtonLabel(10, txt);
}

// Last entry of cmdSlots, at index 9.
void Settings::Button10CMDChanged(const QString& txt)
{
    settings.setButtonCommand(10, txt);
}

void Settings::ThemeChanged(int idx)
{
    // Stored first, because applyTheme reads the number back from the model.
    settings.setTheme(idx);
    applyTheme();
}

// Escape closes; nothing else that reaches the dialog presses a button.
void Settings::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
    }
    // Accepted for every key and not passed to QDialog, whose own handling would let Enter press a
    // default button; accepting also keeps the key from going on to the parent widget.
    event->accept();
}

void Settings::showEvent(QShowEvent*)
{
    // The theme in a shared model may have changed while the dialog was hidden.
    applyTheme();
    // Vorlesen is shown here rather than with the other fields: the main window also switches
    // it while the dialog is closed. Showing it writes nothing.
    const QSignalBlocker quiet(ui->cbSpeech);
    // Without the blocker, a changed state would reach speechChanged and be written back.
    ui->cbSpeech->setChecked(settings.speech());
    // Nothing stored yet: the output the client would take now, stored only once chosen.
    const QSignalBlocker quietOutput(ui->cmbSpeechOutput);
    const SpeechOutput output = SpeechOutputs::chosen(
        settings.speechOutput(), SpeechOutputs::screenReaderRuns(), SpeechOutputs::built());
    // findData gives -1 for a value the box lacks, which leaves nothing selected.
    ui->cmbSpeechOutput->setCurrentIndex(
        ui->cmbSpeechOutput->findData(SpeechOutputs::settingValue(output)));
}

void Settings::applyTheme()
{
    // A number without colors leaves the present style as it is.
    if (const auto colors = themeColors(settings.theme())) {
        setThemeColors(colors->foreground, colors->background);
    }
}

void Settings::setThemeColors(const QString& foreground, const QString& background)
{
    // The window sheet takes the background first, the others the foreground. Child widgets
    // inherit this sheet, and their own sheets below take precedence over it.
    setStyleSheet(ThemeSheet::fill(ThemeSheet::window, background, foreground));
    setSheetOnAll<QLineEdit>(
        this, ThemeSheet::fill(ThemeSheet::thickBorderSelection, foreground, background));
    // Set by itself because a QPlainTextEdit is not covered by the QLineEdit call above.
    ui->txtSilent->setStyleSheet(
        ThemeSheet::fill(ThemeSheet::thickBorderSelection, foreground, background));
    ui->btnClose->setStyleSheet(ThemeSheet::fill(ThemeSheet::pushButton, foreground, background));
    ui->cmbTheme->setStyleSheet(ThemeSheet::fill(ThemeSheet::thickBorder, foreground));
    ui->cmbSpeechOutput->setStyleSheet(ThemeSheet::fill(ThemeSheet::thickBorder, foreground));
    ui->cbVis->setStyleSheet(ThemeSheet::fill(ThemeSheet::checkBox, foreground));
    ui->cbSpeech->setStyleSheet(ThemeSheet::fill(ThemeSheet::checkBox, foreground));
}
