#include "window/Vexto.h"
#include "ui_Vexto.h"

#include "BuildConfig.h"
#include "accessibility/AccessibleInterfaces.h"
#include "accessibility/AccessibleParts.h"
#include "accessibility/ConsoleTextEvents.h"
#include "accessibility/ReadingMode.h"
#include "accessibility/RecentLines.h"
#include "accessibility/ScreenReaderPresence.h"
#include "accessibility/SilentLines.h"
#include "accessibility/SpeechOutputChoice.h"
#include "accessibility/SpeechQueue.h"
#include "console/DataCollector.h"
#include "info/Info.h"
#include "info/NewsDownload.h"
#include "info/NewsFeed.h"
#include "session/GameSession.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsModel.h"
#include "themes/Themes.h"
#include "window/ConsoleSizeWatch.h"
#include "window/HelpTexts.h"
#include "window/KeyTable.h"
#include "window/LateWindowIcon.h"
#include "window/LinkPolicy.h"
#include "window/ScreenPlacement.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>

#include <array>

namespace {

constexpr char statusPrefix[] = "\n<Vexto> ";

// What the connect button offers in each state the session announces.
struct ConnectCaption
{
    QAbstractSocket::SocketState state;
    const char* caption;
};
constexpr ConnectCaption connectCaptions[] = {
    {QAbstractSocket::UnconnectedState, QT_TRANSLATE_NOOP("Vexto", "Verbinde")},
    {QAbstractSocket::HostLookupState, QT_TRANSLATE_NOOP("Vexto", "Abbrechen")},
    {QAbstractSocket::ConnectedState, QT_TRANSLATE_NOOP("Vexto", "Trennen")},
    {QAbstractSocket::BoundState, QT_TRANSLATE_NOOP("Vexto", "- - - -")},
    {QAbstractSocket::ListeningState, QT_TRANSLATE_NOOP("Vexto", "- - - -")},
    {QAbstractSocket::ClosingState, QT_TRANSLATE_NOOP("Vexto", "Schließen erzwingen")},
};

} // namespace

Vexto::Vexto(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::Vexto), settings(new SettingsModel(this)),
      session(new GameSession(*settings, this))
{
    new LateWindowIcon(this, QStringLiteral(":/logo.png"));
    AccessibleInterfaces::install();
    ui->setupUi(this);
    placeOnScreen(*this);

    collector = new DataCollector();
    collector->start();

    QFont consoleFont(QStringLiteral("Consolas"), 13, 1, false);
    // A monospace font needs no kerning or ligatures; without them a line of game text is
    // measured from its characters' advances alone, many times faster than shaping it. The
    // console's layout shapes the paragraphs that would look wrong without.
    consoleFont.setStyleStrategy(QFont::PreferNoShaping);
    consoleFont.setKerning(false);
    ui->txtConsole->setFont(consoleFont);
    // The console hands every link to openLinkInExternalBrowser; letting the browser open
    // or follow links itself as well would open each link twice or replace the console.
    ui->txtConsole->setOpenLinks(false);
    ui->txtConsole->setOpenExternalLinks(false);
    ui->cbCmd->setCompleter(nullptr);
    securityLabel = new QLabel(ui->statusBar);
    securityLabel->setObjectName(QStringLiteral("lblSecurity"));
    securityLabel->setAccessibleDescription(tr("Verschlüsselung der Verbindung"));
    ui->statusBar->addPermanentWidget(securityLabel);
    showSessionSecurity(QString());
    nameAccessibleParts();
    setUpScreenReaderSupport();

    loadConnectionSettings();
    loadSpeechSetting();
    reportUnsavedSettings();
    applyTheme();
    updateButtonCaptions();
    connectSignals();
    requestNews();
    ui->cbCmd->setFocus();
}

Vexto::~Vexto()
{
    // The session's last reports must not reach this half-destroyed window. Likewise the news
    // answer.
    session->disconnect(this);
    delete session;
    delete newsDownload;
    delete newsManager;
    delete infoDialog;
    delete settingsDialog;
    collector->requestStop();
    collector->wait();
    delete collector;
    delete ui;
}

void Vexto::nameAccessibleParts()
{
    AccessibleParts::nameScrollBars(ui->txtConsole);
    AccessibleParts::nameComboBoxParts(ui->cbCmd, tr("Befehlshistorie"));
    AccessibleParts::nameSizeGrip(ui->statusBar);
}

void Vexto::loadConnectionSettings()
{
    ui->txtAddr->setText(settings->address());
    ui->sbPort->setValue(settings->port());
    ui->cbTLS->setChecked(settings->tls());
    ui->cbAutologin->setChecked(settings->autologin());
}

// A read-only installation folder: the window works with the values in memory.
void Vexto::reportUnsavedSettings()
{
    if (!settings->isWritable()) {
        setStatusText(settings->notSavedText(), true);
    }
}

void Vexto::connectSignals()
{
    connect(session, &GameSession::textArrived, this,
            [this](const QString& text) { showText(text, TextOrigin::Server); });
    connect(session, &GameSession::clientMessage, this,
            [this](const QString& text) { setStatusText(text, true); });
    connect(session, &GameSession::logFailed, this, [this](const QString& text) {
        ui->txtConsole->appendPlainText(text);
        scrollToBottom();
    });
    connect(session, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
            SLOT(onStateChanged(QAbstractSocket::SocketState)));
    connect(session, &GameSession::securityChanged, this, &Vexto::showSessionSecurity);
    connect(session, &GameSession::serverEchoChanged, ui->cbCmd, &QCmdWidget::setSecretInput);
    connect(session, &GameSession::commandSent, this, [this] {
        ui->txtConsole->appendPlainText(QStringLiteral("\n"));
        scrollToEnd();
    });
    connect(ui->cbCmd, SIGNAL(command(QString)), this, SLOT(onCommand(QString)));
    connect(ui->btnClose, SIGNAL(clicked()), this, SLOT(btnClose()));
    static constexpr void (Vexto::*buttonSlots[])() = {
        &Vexto::btn1, &Vexto::btn2, &Vexto::btn3, &Vexto::btn4, &Vexto::btn5,
        &Vexto::btn6, &Vexto::btn7, &Vexto::btn8, &Vexto::btn9, &Vexto::btn10};
    const auto buttons = freeButtons();
    for (int i = 0; i < SettingsModel::buttonCount; ++i) {
        connect(buttons[i], &QPushButton::clicked, this, buttonSlots[i]);
    }
    // Qt on Windows passes Shift+F10 to the system, which opens a context menu and the menu
    // mode, unless a shortcut claims it; the function keys ignore modifiers.
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this), &QShortcut::activated, this,
            &Vexto::btn10);
    connect(ui->txtAddr, SIGNAL(textChanged(QString)), this, SLOT(addressChanged(QString)));
    connect(ui->txtAddr, SIGNAL(returnPressed()), this, SLOT(addressEnter()));
    connect(ui->sbPort, SIGNAL(valueChanged(int)), this, SLOT(portChanged(int)));
    connect(ui->cbTLS, SIGNAL(stateChanged(int)), this, SLOT(tlsChanged(int)));
    connect(ui->cbAutologin, SIGNAL(stateChanged(int)), this, SLOT(autologinChanged(int)));
    connect(ui->cbLog, SIGNAL(stateChanged(int)), this, SLOT(logChanged(int)));
    connect(ui->actionBeenden, SIGNAL(triggered(bool)), this, SLOT(btnClose()));
    connect(ui->actionInfo, SIGNAL(triggered(bool)), this, SLOT(openInfo()));
    connect(ui->actionFunktionen, SIGNAL(triggered(bool)), this, SLOT(openFunktionen()));
    connect(ui->actionNavigation, SIGNAL(triggered(bool)), this, SLOT(openNavigation()));
    connect(ui->actionEinstellungen, SIGNAL(triggered(bool)), this, SLOT(openSettings()));
    connect(ui->cbCmd, &QCmdWidget::numPadKeyEvent, this, &Vexto::handleNumPadEvent);
    connect(ui->txtConsole, &QTextBrowser::anchorClicked, this, &Vexto::openLinkInExternalBrowser);
    connect(new ConsoleSizeWatch(ui->txtConsole), &ConsoleSizeWatch::sizeChanged, session,
            &GameSession::setWindowSize);
    connect(session, &GameSession::promptMark, speech, &SpeechQueue::speakUnfinishedLine);
}

void Vexto::btnClose()
{
    QCoreApplication::exit(0);
}

void Vexto::openLinkInExternalBrowser(QUrl url)
{
    if (isOpenableLink(url)) {
        QDesktopServices::openUrl(url);
    }
}

// The player's own doings bring the view back to the end, also from reading back.
void Vexto::scrollToEnd()
{
    QTextCursor cursor = ui->txtConsole->textCursor();
    cursor.movePosition(QTextCursor::End);
    ui->txtConsole->setTextCursor(cursor);
    scrollToBottom();
}

void Vexto::scrollToBottom()
{
    ui->txtConsole->showEnd();
}

void Vexto::openInfo()
{
    ui->txtConsole->appendPlainText(tr("\n<Vexto> Eldrakar Vexto Version %1 %2\n\n")
                                        .arg(QString::fromUtf8(BuildConfig::version),
                                             QString::fromUtf8(BuildConfig::buildDescription)));
    scrollToEnd();
    // Made when first opened, not at start-up: its logo takes long to decode.
    if (!infoDialog) {
        infoDialog = new Info(*settings);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            infoDialog->fitInto(screen->availableGeometry());
        }
    }
    infoDialog->exec();
    ui->cbCmd->setFocus();
}

void Vexto::openSettings()
{
    // Made when first opened, not at start-up; it fills its fields from the file then.
    if (!settingsDialog) {
        settingsDialog = new Settings(*settings);
        fitIntoScreen(*settingsDialog);
    }
    settingsDialog->exec();
    updateButtonCaptions();
    applyTheme();
    loadSpeechSetting();
    scrollToBottom();
    ui->cbCmd->setFocus();
}

// Connection control and status

void Vexto::on_btConnect_clicked()
{
    if (session->state() == QAbstractSocket::UnconnectedState) {
        connectToGame();
    } else {
        session->end();
    }
    ui->cbCmd->setFocus();
}

void Vexto::addressEnter()
{
    if (session->state() != QAbstractSocket::ConnectedState) {
        connectToGame();
    }
    ui->cbCmd->setFocus();
}

void Vexto::connectToGame()
{
    session->connectTo(ui->txtAddr->text(), static_cast<quint16>(ui->sbPort->value()),
                       ui->cbTLS->isChecked());
}

void Vexto::addressChanged(QString txt)
{
    settings->setAddress(txt);
}

void Vexto::portChanged(int val)
{
    settings->setPort(val);
}

// A partly checked box is no choice.
void Vexto::tlsChanged(int val)
{
    if (val != Qt::PartiallyChecked) {
        settings->setTls(val == Qt::Checked);
    }
    ui->cbCmd->setFocus();
}

void Vexto::autologinChanged(int val)
{
    if (val != Qt::PartiallyChecked) {
        settings->setAutologin(val == Qt::Checked);
    }
    ui->cbCmd->setFocus();
}

void Vexto::onStateChanged(QAbstractSocket::SocketState s)
{
    for (const ConnectCaption& row : connectCaptions) {
        if (row.state == s) {
            ui->btConnect->setText(tr(row.caption));
        }
    }
}

// A label of its own beside the status texts, which a screen reader reads with the status bar
// and which stays while other texts come and go; empty when no session is up.
void Vexto::showSessionSecurity(const QString& security)
{
    securityLabel->setText(security.isEmpty() ? tr("nicht verbunden") : security);
}

void Vexto::setStatusText(QString msg, bool onMainWindow)
{
    if (onMainWindow) {
        // The client's own texts are whole: they pass the pipeline, not the server's carry.
        showText(msg, TextOrigin::Client);
        if (!msg.endsWith(QLatin1Char('\n'))) {
            showText(QStringLiteral("\n"), TextOrigin::Client);
        }
    }
    ui->statusBar->showMessage(msg.remove(QLatin1String(statusPrefix)));
}

// Incoming text

void Vexto::addText(const char* msg, int count)
{
    session->take(msg, count);
}

void Vexto::runAutologin(const QString& text)
{
    session->runAutologin(text);
}

void Vexto::showText(const QString& text, TextOrigin origin)
{
    ui->txtConsole->appendAnsiText(text);
    ui->txtConsole->keepUpWithNewText();
    if (speech->isEnabled()) {
        if (origin == TextOrigin::Client) {
            speech->addMessage(text);
        } else {
            speech->addText(text);
        }
    }
}

void Vexto::logChanged(int val)
{
    if (val != Qt::PartiallyChecked) {
        session->setLogging(val == Qt::Checked);
    }
    ui->cbCmd->setFocus();
}

// Command input

void Vexto::onCommand(QString cmd)
{
    sendPlayerCommand(cmd);
}

void Vexto::sendPlayerCommand(const QString& cmd)
{
    session->sendPlayerCommand(cmd);
}

void Vexto::focusNewestHistory()
{
    ui->cbCmd->setFocus(Qt::OtherFocusReason);
    ui->cbCmd->showHistoryLine(ui->cbCmd->count() - 1);
}

void Vexto::focusOldestHistory()
{
    ui->cbCmd->setFocus(Qt::OtherFocusReason);
    ui->cbCmd->showHistoryLine(0);
}

// Free buttons, function keys and the keypad

void Vexto::runFreeButton(int n)
{
    for (const QString& piece : settings->button(n).command.split(QLatin1Char(';'))) {
        sendPlayerCommand(piece);
    }
    ui->cbCmd->setFocus();
}

std::array<QPushButton*, 10> Vexto::freeButtons() const
{
    return {ui->btn1, ui->btn2, ui->btn3, ui->btn4, ui->btn5,
            ui->btn6, ui->btn7, ui->btn8, ui->btn9, ui->btn10};
}

void Vexto::updateButtonCaptions()
{
    const std::array<QPushButton*, SettingsModel::buttonCount> buttons = freeButtons();
    for (int n = 1; n <= SettingsModel::buttonCount; ++n) {
        buttons[n - 1]->setText(QStringLiteral("F%1: ").arg(n) + settings->button(n).label);
    }
    if (const std::optional<bool> visible = settings->buttonsVisible()) {
        for (QPushButton* button : buttons) {
            button->setVisible(*visible);
        }
    }
}

void Vexto::keyPressEvent(QKeyEvent* event)
{
    const KeyBinding binding = windowKey(event->key(), event->modifiers());
    QScrollBar* console = ui->txtConsole->verticalScrollBar();
    switch (binding.action) {
    case KeyAction::ToggleSpeech:
        toggleSpeech();
        return;
    case KeyAction::StopSpeech:
        speech->stop();
        return;
    case KeyAction::SpeakLine:
        speakRecentLine(binding.number);
        return;
    case KeyAction::ReadingMode:
        readingMode->enter();
        return;
    // The console follows new text again once the view is back at the bottom, whichever way.
    case KeyAction::PageUp:
        console->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
    case KeyAction::PageDown:
        console->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    case KeyAction::ConsoleStart:
        console->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    case KeyAction::ConsoleEnd:
        scrollToBottom();
        return;
    case KeyAction::Walk:
        sendPlayerCommand(QString::fromLatin1(binding.word));
        return;
    // These go on to the base class as well, which leaves them unaccepted.
    case KeyAction::NewestHistory:
        focusNewestHistory();
        break;
    case KeyAction::OldestHistory:
        focusOldestHistory();
        break;
    case KeyAction::FreeButton:
        runFreeButton(binding.number);
        break;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}

void Vexto::handleNumPadEvent(QKeyEvent* event)
{
    keyPressEvent(event);
}

void Vexto::printHelp(const QString& text)
{
    ui->txtConsole->appendPlainText(text);
    if (speech->isEnabled()) {
        speech->addMessage(text);
    }
    scrollToEnd();
    ui->cbCmd->setFocus();
}

void Vexto::openFunktionen()
{
    printHelp(featureHelpText());
}

void Vexto::openNavigation()
{
    printHelp(navigationHelpText());
}

// Playing with a screen reader

void Vexto::setUpScreenReaderSupport()
{
    speech = new SpeechQueue(this);
    speech->setObjectName(QStringLiteral("speech"));
    speechOutput = new SpeechOutputChoice(speech, this);
    readingMode = new ReadingMode(ui->txtConsole, ui->cbCmd);
    new ConsoleTextEvents(ui->txtConsole);
    screenReader = new ScreenReaderPresence(this);
    // Vorlesen says what the caret moved to, unless a screen reader runs: it follows the caret
    // by itself, and both at once would talk over each other.
    connect(readingMode, &ReadingMode::caretMoved, this, [this](const QString& text) {
        if (speech->isEnabled() && !screenReader->isListening() && !text.trimmed().isEmpty()) {
            speech->sayNow(text);
        }
    });
}

void Vexto::loadSpeechSetting()
{
    speech->setEnabled(settings->speech());
    speech->setSilentLines(SilentLines(settings->silentLines()));
    session->setScreenReader(speech->isEnabled());
    speechOutput->update(settings->speechOutput());
}

void Vexto::toggleSpeech()
{
    const bool on = !speech->isEnabled();
    // A screen reader started since is heard from now on.
    speechOutput->update(settings->speechOutput());
    if (on && !speech->canSpeak()) {
        ui->statusBar->showMessage(tr("Keine Sprachausgabe vorhanden, Vorlesen bleibt aus"));
        return;
    }
    settings->setSpeech(on);
    speech->setEnabled(on);
    session->setScreenReader(on);
    const QString said = on ? tr("Vorlesen an") : tr("Vorlesen aus");
    speech->sayNow(said);
    ui->statusBar->showMessage(said);
}

// Also with speech off: the player asked for it.
void Vexto::speakRecentLine(int n)
{
    const QString line = recentLine(*ui->txtConsole->document(), n);
    speech->sayNow(line.isEmpty() ? tr("Keine Zeile %1").arg(n) : line);
}

// Themes

void Vexto::applyTheme()
{
    if (const std::optional<ThemeColors> colors = themeColors(settings->theme())) {
        setThemeColors(colors->foreground, colors->background);
    }
}

void Vexto::setThemeColors(const QString& foreground, const QString& background)
{
    using ThemeSheet::fill;
    setStyleSheet(fill(ThemeSheet::window, background, foreground));
    setSheetOnAll<QMenu>(this, fill(ThemeSheet::selection, foreground, background));
    setSheetOnAll<QMenuBar>(this, fill(ThemeSheet::menuBar, foreground, background));
    setSheetOnAll<QCheckBox>(this, fill(ThemeSheet::checkBox, foreground));
    setSheetOnAll<QLineEdit>(this, fill(ThemeSheet::selection, foreground, background));
    setSheetOnAll<QPushButton>(this, fill(ThemeSheet::pushButton, foreground, background));
    ui->txtConsole->setStyleSheet(fill(ThemeSheet::thinBorder, foreground));
    ui->cbCmd->setStyleSheet(fill(ThemeSheet::commandBox, foreground, background));
    ui->txtAddr->setStyleSheet(fill(ThemeSheet::thinBorder, foreground));
    ui->sbPort->setStyleSheet(fill(ThemeSheet::thinBorderSelection, foreground, background));
}

// News

void Vexto::requestNews()
{
    newsManager = new QNetworkAccessManager();
    newsDownload = new NewsDownload(newsManager->get(NewsFeed::request(NewsFeed::address())));
    connect(newsDownload, &NewsDownload::received, this,
            [this](const QByteArray& body) { NewsFeed::showNews(ui->txtConsole, body); });
    connect(newsDownload, &NewsDownload::failed, this,
            [this] { NewsFeed::showFailure(ui->txtConsole); });
}
