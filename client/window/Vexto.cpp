/*
 * Builds the main window and passes data between its widgets, the session and the screen reader
 * support. Text from the session and the client's own messages meet in showText(), which prints it
 * and then hands it on for reading. Input runs the other way: entered lines, free buttons and
 * walking keys end in the session's sendPlayerCommand(). The constructor depends on its order,
 * since the fields are filled before their change signals are connected and screenReader exists
 * before a message is shown. Several handlers end by giving the keyboard focus back to the command
 * box.
 */
#include "window/Vexto.h"
#include "ui_Vexto.h"

#include "accessibility/AccessibleInterfaces.h"
#include "accessibility/ScreenReaderSupport.h"
#include "console/ConsoleFont.h"
#include "console/DataCollector.h"
#include "info/Info.h"
#include "info/NewsRequest.h"
#include "session/GameSession.h"
#include "settings/Settings.h"
#include "themes/Themes.h"
#include "window/ConnectCaptions.h"
#include "window/ConsoleReadback.h"
#include "window/ConsoleSizeWatch.h"
#include "window/FreeButtons.h"
#include "window/HelpTexts.h"
#include "window/KeyTable.h"
#include "window/LateWindowIcon.h"
#include "window/LinkPolicy.h"
#include "window/MainWindowSheets.h"
#include "window/ScreenPlacement.h"
#include "window/SecurityLabel.h"
#include "window/StatusText.h"

#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>

Vexto::Vexto(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::Vexto), settings(new SettingsModel(this)),
      session(new GameSession(*settings, this))
{
    // Starts reading the picture before the rest is built; the window owns the object as its
    // parent.
    new LateWindowIcon(this, QStringLiteral(":/logo.png"));
    AccessibleInterfaces::install();
    ui->setupUi(this);
    // Needs the size that setupUi() has given the window.
    placeOnScreen(*this);

    collector = new DataCollector();
    collector->start();

    ui->txtConsole->setFont(consoleFont());
    // An editable combo box would otherwise complete typed commands from the history.
    ui->cbCmd->setCompleter(nullptr);
    securityLabel = new SecurityLabel(ui->statusBar);
    screenReader =
        new ScreenReaderSupport(this, ui->txtConsole, ui->cbCmd, ui->statusBar, *settings);

    // Comes before connectSignals(), so that filling the fields does not run the slots that write
    // settings back and move the focus.
    loadConnectionSettings();
    screenReader->loadSettings();
    // A read-only installation folder: the window works with the values in memory.
    if (!settings->isWritable()) {
        setStatusText(settings->notSavedText(), true);
    }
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
    // Deleted by hand instead of later as a child of the window: it is also connected to the
    // security label and the command box, which still exist at this point.
    delete session;
    delete news;
    delete infoDialog;
    delete settingsDialog;
    // The stop request comes before wait(), which could otherwise block for good, and wait()
    // before the deletion, so that a running collector is not destroyed.
    collector->requestStop();
    collector->wait();
    delete collector;
    delete ui;
}

void Vexto::loadConnectionSettings()
{
    ui->txtAddr->setText(settings->address());
    ui->sbPort->setValue(settings->port());
    ui->cbTLS->setChecked(settings->tls());
    ui->cbAutologin->setChecked(settings->autologin());
}

void Vexto::connectSignals()
{
    connect(session, &GameSession::textArrived, this,
            [this](const QString& text) { showText(text, TextOrigin::Server); });
    connect(session, &GameSession::clientMessage, this,
            [this](const QString& text) { setStatusText(text, true); });
    connect(session, &GameSession::logFailed, this, [this](const QString& text) {
        ui->txtConsole->appendPlainText(text);
        ui->txtConsole->showEnd();
    });
    connect(session, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
            SLOT(onStateChanged(QAbstractSocket::SocketState)));
    connect(session, &GameSession::securityChanged, securityLabel, &SecurityLabel::showSecurity);
    connect(session, &GameSession::serverEchoChanged, ui->cbCmd, &QCmdWidget::setSecretInput);
    connect(session, &GameSession::commandSent, this, [this] {
        ui->txtConsole->appendPlainText(QStringLiteral("\n"));
        scrollToEnd();
    });
    connect(ui->cbCmd, SIGNAL(command(QString)), this, SLOT(onCommand(QString)));
    connect(ui->btnClose, SIGNAL(clicked()), this, SLOT(btnClose()));
    // Entry i serves button i + 1, because the clicked signal carries no button number; there must
    // be an entry for each i below buttonCount.
    static constexpr void (Vexto::*buttonSlots[])() = {
        &Vexto::btn1, &Vexto::btn2, &Vexto::btn3, &Vexto::btn4, &Vexto::btn5,
        &Vexto::btn6, &Vexto::btn7, &Vexto::btn8, &Vexto::btn9, &Vexto::btn10};
    const FreeButtonRow buttons = freeButtonRow(*ui);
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
    // Must stay a direct connection: the event belongs to Qt's delivery and is gone once the key
    // press has been handled.
    connect(ui->cbCmd, &QCmdWidget::numPadKeyEvent, this, &Vexto::handleNumPadEvent);
    connect(ui->txtConsole, &QTextBrowser::anchorClicked, this, &Vexto::openLinkInExternalBrowser);
    connect(new ConsoleSizeWatch(ui->txtConsole), &ConsoleSizeWatch::sizeChanged, session,
            &GameSession::setWindowSize);
    connect(session, &GameSession::promptMark, screenReader, &ScreenReaderSupport::readPrompt);
    connect(screenReader, &ScreenReaderSupport::speechSwitched, session,
            &GameSession::setScreenReader);
    // Vorlesen was loaded before this connection was made.
    session->setScreenReader(screenReader->isSpeechOn());
}

void Vexto::btnClose()
{
    QCoreApplication::exit(0);
}

void Vexto::openLinkInExternalBrowser(QUrl url)
{
    openWhenOpenable(url);
}

// The player's own doings bring the view back to the end, also from reading back.
void Vexto::scrollToEnd()
{
    ui->txtConsole->moveCursorToEnd();
    ui->txtConsole->showEnd();
}

void Vexto::openInfo()
{
    ui->txtConsole->appendPlainText(versionLine());
    scrollToEnd();
    // Made when first opened, not at start-up: its logo takes long to decode.
    if (!infoDialog) {
        // No parent is passed, so the destructor deletes the dialog; until then it is kept and
        // shown again.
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
    // The result of exec() is not looked at: captions, theme and reading options are taken from
    // the settings anew after a cancelled dialog as well.
    updateButtonCaptions();
    applyTheme();
    screenReader->loadSettings();
    ui->txtConsole->showEnd();
    ui->cbCmd->setFocus();
}

// Connection control and status

void Vexto::on_btConnect_clicked()
{
    // Any state but unconnected counts as a session to end, so a click during the host lookup or
    // while connecting also goes to end().
    if (session->state() == QAbstractSocket::UnconnectedState) {
        connectToGame();
    } else {
        session->end();
    }
    ui->cbCmd->setFocus();
}

void Vexto::addressEnter()
{
    // Unlike the button, Enter does not end a session, and it calls connectToGame() in every state
    // but the connected one, also while connecting.
    if (session->state() != QAbstractSocket::ConnectedState) {
        connectToGame();
    }
    ui->cbCmd->setFocus();
}

void Vexto::connectToGame()
{
    // The cast keeps the low 16 bits, so the port field must stay within 65535; 65536 would become
    // 0.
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
    const QString caption = connectCaption(s);
    // A null caption means no change, so the button keeps the text of the last state that had one.
    if (!caption.isNull()) {
        ui->btConnect->setText(caption);
    }
}

void Vexto::setStatusText(QString msg, bool onMainWindow)
{
    if (onMainWindow) {
        // The client's own texts are whole: they pass the pipeline, not the server's carry.
        showText(msg, TextOrigin::Client);
        // Without a line end the next text would continue on the same line.
        if (!msg.endsWith(QLatin1Char('\n'))) {
            showText(QStringLiteral("\n"), TextOrigin::Client);
        }
    }
    ui->statusBar->showMessage(statusBarText(msg));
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
    screenReader->read(text, origin);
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
    session->sendPlayerCommand(cmd);
}

void Vexto::focusNewestHistory()
{
    // With an empty history this is -1, which the box bounds to 0 and shows as the empty line.
    ui->cbCmd->focusHistoryLine(ui->cbCmd->count() - 1);
}

void Vexto::focusOldestHistory()
{
    ui->cbCmd->focusHistoryLine(0);
}

// Free buttons, function keys and the keypad

void Vexto::runFreeButton(int n)
{
    // Empty pieces count as commands: "a;;b" sends three, the second empty, and a button without a
    // command sends one empty command.
    for (const QString& piece : settings->button(n).command.split(QLatin1Char(';'))) {
        session->sendPlayerCommand(piece);
    }
    ui->cbCmd->setFocus();
}

void Vexto::updateButtonCaptions()
{
    showFreeButtons(freeButtonRow(*ui), *settings);
}

void Vexto::keyPressEvent(QKeyEvent* event)
{
    // Sees keys that the focused widget left unhandled, those the command box ignored, and keypad
    // keys from handleNumPadEvent().
    const KeyBinding binding = windowKey(event->key(), event->modifiers());
    switch (binding.action) {
    case KeyAction::ToggleSpeech:
        screenReader->toggleSpeech();
        return;
    case KeyAction::StopSpeech:
        screenReader->stopSpeech();
        return;
    case KeyAction::SpeakLine:
        screenReader->speakRecentLine(binding.number);
        return;
    case KeyAction::ReadingMode:
        screenReader->enterReadingMode();
        return;
    case KeyAction::PageUp:
    case KeyAction::PageDown:
    case KeyAction::ConsoleStart:
    case KeyAction::ConsoleEnd:
        readBack(*ui->txtConsole, binding.action);
        return;
    case KeyAction::Walk:
        session->sendPlayerCommand(QString::fromLatin1(binding.word));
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
    // The command box's event filter has swallowed this key, so it comes here by signal rather
    // than by travelling up.
    keyPressEvent(event);
}

void Vexto::printHelp(const QString& text)
{
    // Goes around showText(): the text is printed without the ANSI step, and the view jumps to the
    // end even when the player was reading back.
    ui->txtConsole->appendPlainText(text);
    screenReader->read(text, TextOrigin::Client);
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

// Themes

void Vexto::applyTheme()
{
    // Without colours for the stored theme, the sheets in place stay as they are.
    if (const std::optional<ThemeColors> colors = themeColors(settings->theme())) {
        setThemeColors(colors->foreground, colors->background);
    }
}

void Vexto::setThemeColors(const QString& foreground, const QString& background)
{
    setMainWindowSheets(*this, *ui, foreground, background);
}

// News

void Vexto::requestNews()
{
    // Kept in a member so that the destructor can delete it ahead of the console.
    news = new NewsRequest(ui->txtConsole);
}
