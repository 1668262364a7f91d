#include "settings/Settings.h"
#include "ui_Settings.h"

#include "accessibility/AccessibleParts.h"
#include "accessibility/SpeechOutputs.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "themes/Themes.h"

#include <QKeyEvent>
#include <QSettings>
#include <QSignalBlocker>

namespace {
constexpr char fontFamily[] = "Carolingia";
constexpr int labelPointSize = 15;
// On Qt 5's 0 … 99 scale: the face is drawn as thin as it goes.
constexpr int fontWeight = 1;

using TextSlot = void (Settings::*)(const QString&);
} // namespace

Settings::Settings(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Settings>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    settings.reset(openSettingsFile());
    passwordStore = std::make_unique<PasswordStore>();
    // The box's index is the theme's number.
    for (const Theme& theme : themes) {
        ui->cmbTheme->addItem(tr(theme.name));
    }
    const QVector<SpeechOutput> outputs = SpeechOutputs::built();
    for (const SpeechOutput output : outputs) {
        ui->cmbSpeechOutput->addItem(SpeechOutputs::label(output),
                                     SpeechOutputs::settingValue(output));
    }
    // With one output there is nothing to choose.
    ui->cmbSpeechOutput->setVisible(outputs.size() > 1);
    // Loaded before the signals are connected, so filling the widgets writes nothing.
    loadValues();
    applyTheme();
    connectSignals();

    const QFont font(QLatin1String(fontFamily), labelPointSize, fontWeight, false);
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

Settings::Edits Settings::buttonTextEdits() const
{
    return {ui->leButtonText1, ui->leButtonText2, ui->leButtonText3, ui->leButtonText4,
            ui->leButtonText5, ui->leButtonText6, ui->leButtonText7, ui->leButtonText8,
            ui->leButtonText9, ui->leButtonText10};
}

Settings::Edits Settings::buttonCmdEdits() const
{
    return {ui->leCMD1, ui->leCMD2, ui->leCMD3, ui->leCMD4, ui->leCMD5,
            ui->leCMD6, ui->leCMD7, ui->leCMD8, ui->leCMD9, ui->leCMD10};
}

void Settings::loadValues()
{
    settings->beginGroup(QLatin1String(SettingsKey::userGroup));
    ui->cmbTheme->setCurrentIndex(settings->value(QLatin1String(SettingsKey::mode)).toInt());
    ui->leChar->setText(settings->value(QLatin1String(SettingsKey::login)).toString());
    const QString pass = settings->value(QLatin1String(SettingsKey::pass)).toString();
    if (!pass.isEmpty()) {
        ui->lePW->setText(passwordStore->decrypt(pass));
    }
    ui->txtSilent->setPlainText(
        settings->value(QLatin1String(SettingsKey::speechSilent)).toString());
    settings->endGroup();

    settings->beginGroup(QLatin1String(SettingsKey::buttonsGroup));
    const Edits texts = buttonTextEdits();
    const Edits cmds = buttonCmdEdits();
    for (int n = 1; n <= SettingsKey::buttonCount; ++n) {
        texts[n - 1]->setText(settings->value(SettingsKey::buttonText(n)).toString());
        cmds[n - 1]->setText(settings->value(SettingsKey::buttonCmd(n)).toString());
    }
    // The box says "hide": checked when the buttons are not shown.
    if (settings->value(QLatin1String(SettingsKey::buttonsVisible)).toInt() == 0) {
        ui->cbVis->setChecked(true);
    }
    settings->endGroup();
}

void Settings::connectSignals()
{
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

    connect(ui->cmbTheme, SIGNAL(currentIndexChanged(int)), this, SLOT(ThemeChanged(int)));
    connect(ui->btnClose, SIGNAL(clicked()), this, SLOT(btnClose()));
    connect(ui->leChar, SIGNAL(textChanged(QString)), this, SLOT(UserChanged(QString)));
    connect(ui->lePW, SIGNAL(textChanged(QString)), this, SLOT(PasswordChanged(QString)));
    const Edits texts = buttonTextEdits();
    const Edits cmds = buttonCmdEdits();
    for (int i = 0; i < SettingsKey::buttonCount; ++i) {
        connect(texts[i], &QLineEdit::textChanged, this, textSlots[i]);
        connect(cmds[i], &QLineEdit::textChanged, this, cmdSlots[i]);
    }
    connect(ui->cbVis, SIGNAL(stateChanged(int)), this, SLOT(visChanged(int)));
    connect(ui->cbSpeech, &QCheckBox::stateChanged, this, &Settings::speechChanged);
    connect(ui->cmbSpeechOutput, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Settings::speechOutputChanged);
    connect(ui->txtSilent, &QPlainTextEdit::textChanged, this, [this] {
        store(SettingsKey::userGroup, QLatin1String(SettingsKey::speechSilent),
              ui->txtSilent->toPlainText());
    });
}

void Settings::store(const char* group, const QString& key, const QVariant& value)
{
    settings->beginGroup(QLatin1String(group));
    settings->setValue(key, value);
    settings->endGroup();
}

void Settings::btnClose()
{
    close();
}

void Settings::UserChanged(const QString& txt)
{
    store(SettingsKey::userGroup, QLatin1String(SettingsKey::login), txt);
}

void Settings::PasswordChanged(const QString& txt)
{
    // An empty field is no password: the empty value, which keeps the automatic login off.
    store(SettingsKey::userGroup, QLatin1String(SettingsKey::pass),
          txt.isEmpty() ? QString() : passwordStore->encrypt(txt));
}

void Settings::speechChanged(int val)
{
    if (val == Qt::Checked || val == Qt::Unchecked) {
        store(SettingsKey::userGroup, QLatin1String(SettingsKey::speech),
              val == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void Settings::speechOutputChanged(int idx)
{
    store(SettingsKey::userGroup, QLatin1String(SettingsKey::speechOutput),
          ui->cmbSpeechOutput->itemData(idx));
}

void Settings::visChanged(int val)
{
    switch (val) {
    case Qt::Checked:
        store(SettingsKey::buttonsGroup, QLatin1String(SettingsKey::buttonsVisible),
              QStringLiteral("0"));
        break;
    case Qt::Unchecked:
        store(SettingsKey::buttonsGroup, QLatin1String(SettingsKey::buttonsVisible),
              QStringLiteral("1"));
        break;
    default:
        break;
    }
}

void Settings::Button1TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(1), txt);
}

void Settings::Button1CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(1), txt);
}

void Settings::Button2TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(2), txt);
}

void Settings::Button2CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(2), txt);
}

void Settings::Button3TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(3), txt);
}

void Settings::Button3CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(3), txt);
}

void Settings::Button4TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(4), txt);
}

void Settings::Button4CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(4), txt);
}

void Settings::Button5TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(5), txt);
}

void Settings::Button5CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(5), txt);
}

void Settings::Button6TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(6), txt);
}

void Settings::Button6CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(6), txt);
}

void Settings::Button7TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(7), txt);
}

void Settings::Button7CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(7), txt);
}

void Settings::Button8TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(8), txt);
}

void Settings::Button8CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(8), txt);
}

void Settings::Button9TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(9), txt);
}

void Settings::Button9CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(9), txt);
}

void Settings::Button10TextChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonText(10), txt);
}

void Settings::Button10CMDChanged(const QString& txt)
{
    store(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(10), txt);
}

void Settings::ThemeChanged(int idx)
{
    store(SettingsKey::userGroup, QLatin1String(SettingsKey::mode), idx);
    applyTheme();
}

// Escape closes; nothing else that reaches the dialog presses a button.
void Settings::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
    }
    event->accept();
}

void Settings::showEvent(QShowEvent*)
{
    applyTheme();
    // Vorlesen is shown here rather than with the other fields: the main window also switches
    // it while the dialog is closed. Showing it writes nothing.
    const QSignalBlocker quiet(ui->cbSpeech);
    ui->cbSpeech->setChecked(settings
                                 ->value(QLatin1String(SettingsKey::userGroup) + QLatin1Char('/') +
                                         QLatin1String(SettingsKey::speech))
                                 .toInt() == 1);
    // Nothing stored yet: the output the client would take now, stored only once chosen.
    const QSignalBlocker quietOutput(ui->cmbSpeechOutput);
    const SpeechOutput output =
        SpeechOutputs::chosen(settings
                                  ->value(QLatin1String(SettingsKey::userGroup) + QLatin1Char('/') +
                                          QLatin1String(SettingsKey::speechOutput))
                                  .toString(),
                              SpeechOutputs::screenReaderRuns(), SpeechOutputs::built());
    ui->cmbSpeechOutput->setCurrentIndex(
        ui->cmbSpeechOutput->findData(SpeechOutputs::settingValue(output)));
}

void Settings::applyTheme()
{
    if (const auto colors = themeColors(storedThemeMode(*settings))) {
        setThemeColors(colors->foreground, colors->background);
    }
}

void Settings::setThemeColors(const QString& foreground, const QString& background)
{
    setStyleSheet(ThemeSheet::fill(ThemeSheet::window, background, foreground));
    setSheetOnAll<QLineEdit>(
        this, ThemeSheet::fill(ThemeSheet::thickBorderSelection, foreground, background));
    ui->txtSilent->setStyleSheet(
        ThemeSheet::fill(ThemeSheet::thickBorderSelection, foreground, background));
    ui->btnClose->setStyleSheet(ThemeSheet::fill(ThemeSheet::pushButton, foreground, background));
    ui->cmbTheme->setStyleSheet(ThemeSheet::fill(ThemeSheet::thickBorder, foreground));
    ui->cmbSpeechOutput->setStyleSheet(ThemeSheet::fill(ThemeSheet::thickBorder, foreground));
    ui->cbVis->setStyleSheet(ThemeSheet::fill(ThemeSheet::checkBox, foreground));
    ui->cbSpeech->setStyleSheet(ThemeSheet::fill(ThemeSheet::checkBox, foreground));
}
