#include "window/Vexto.h"
#include "ui_Vexto.h"

#include "BuildConfig.h"
#include "accessibility/AccessibleInterfaces.h"
#include "accessibility/AccessibleParts.h"
#include "accessibility/ConsoleTextEvents.h"
#include "accessibility/ReadingMode.h"
#include "accessibility/RecentLines.h"
#include "accessibility/ScreenReaderKeys.h"
#include "accessibility/ScreenReaderPresence.h"
#include "accessibility/SilentLines.h"
#include "accessibility/SpeechOutputChoice.h"
#include "accessibility/SpeechQueue.h"
#include "console/DataCollector.h"
#include "console/ShownText.h"
#include "info/Info.h"
#include "info/NewsDownload.h"
#include "info/NewsFeed.h"
#include "settings/OwnerOnlyFiles.h"
#include "settings/PasswordStore.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "telnet/QTelnetSocket.h"
#include "themes/Themes.h"
#include "window/ConnectionErrors.h"
#include "window/ConsoleSizeWatch.h"
#include "window/HelpTexts.h"
#include "window/IncomingText.h"
#include "window/InitialWindowGeometry.h"
#include "window/KeypadDirections.h"
#include "window/LateWindowIcon.h"
#include "window/LinkPolicy.h"
#include "window/ReadablePassword.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <array>

namespace {

constexpr char statusPrefix[] = "\n<Vexto> ";
constexpr char logTimePattern[] = "yyyy-MM-dd_hh-mm-ss-zzz";
// Quiet after which an escape sequence the server began is taken as never to be ended; a read
// cut in the middle of one goes on within milliseconds.
constexpr int heldTextQuietMs = 2000;

} // namespace

Vexto::Vexto(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::Vexto), telnet(new QTelnetSocket(this)), infoDialog(nullptr),
      settingsDialog(nullptr), collector(nullptr), loginSent(false), passwordSent(false),
      logging(false), settings(nullptr), passwordStore(nullptr), logFile(nullptr)
{
    new LateWindowIcon(this, QStringLiteral(":/logo.png"));
    AccessibleInterfaces::install();
    ui->setupUi(this);
    // On a small screen the window takes the free area rather than reaching past its edges,
    // title bar included: the native window is made first so that the platform knows its frame.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        create();
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const QRect inner = initialWindowGeometry(size(), screen->availableGeometry(), frame);
        resize(inner.size());
        move(inner.topLeft() - QPoint(frame.left(), frame.top()));
    }

    passwordStore = new PasswordStore();
    collector = new DataCollector();
    collector->start();
    settings = openSettingsFile();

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
    heldTextTimer = new QTimer(this);
    heldTextTimer->setSingleShot(true);
    heldTextTimer->setInterval(heldTextQuietMs);
    connectSignals();
    requestNews();
    ui->cbCmd->setFocus();
}

Vexto::~Vexto()
{
    telnet->disconnectFromHost();
    // Deleting the socket aborts what is left of the connection; its state reports must not
    // reach this half-destroyed window. Likewise the news answer.
    telnet->disconnect(this);
    delete newsDownload;
    delete newsManager;
    delete settings;
    delete passwordStore;
    delete telnet;
    delete infoDialog;
    delete settingsDialog;
    delete logFile;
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
    settings->beginGroup(QLatin1String(SettingsKey::userGroup));
    ui->txtAddr->setText(settings->value(QLatin1String(SettingsKey::address)).toString());
    ui->sbPort->setValue(settings->value(QLatin1String(SettingsKey::port)).toInt());
    const auto restoreCheckBox = [this](QCheckBox* box, const char* key) {
        switch (settings->value(QLatin1String(key)).toInt()) {
        case 1:
            box->setChecked(true);
            break;
        case 0:
            box->setChecked(false);
            break;
        default:
            break;
        }
    };
    // Plain text is the player's choice only where the file says "0": anything else, or
    // nothing (a file that could not be read or made), leaves TLS on.
    ui->cbTLS->setChecked(settings->value(QLatin1String(SettingsKey::tls)).toString() !=
                          QLatin1String("0"));
    restoreCheckBox(ui->cbAutologin, SettingsKey::autologin);
    settings->endGroup();
}

// A read-only installation folder: the window works with the values in memory.
void Vexto::reportUnsavedSettings()
{
    if (settings->isWritable()) {
        return;
    }
    const QFileInfo file(settingsFilePath());
    setStatusText(tr("\n<Vexto> Die Einstellungen lassen sich im Ordner %1 nicht speichern, "
                     "%2 ist dort nicht beschreibbar. Was du änderst, gilt nur bis zum Beenden. "
                     "Abhilfe: Vexto in einen Ordner kopieren, in dem du schreiben darfst "
                     "(etwa unter Dokumente), oder dem Ordner Schreibrechte geben.")
                      .arg(QDir::toNativeSeparators(file.absolutePath()), file.fileName()),
                  true);
}

void Vexto::connectSignals()
{
    connect(heldTextTimer, &QTimer::timeout, this, &Vexto::showHeldText);
    connect(telnet, SIGNAL(newData(const char*, int)), this, SLOT(addText(const char*, int)));
    connect(telnet, SIGNAL(sessionStateChanged(QAbstractSocket::SocketState)), this,
            SLOT(onStateChanged(QAbstractSocket::SocketState)));
    connect(telnet, &QTelnetSocket::fellBackToPlain, this, &Vexto::announcePlainFallback);
    connect(telnet, &QSslSocket::encrypted, this, &Vexto::rememberTlsHost);
    telnet->setKnownTlsServer([this](const QHostAddress& address, quint16 port) {
        return isKnownTlsHost(*settings, address, port);
    });
    connect(ui->cbCmd, SIGNAL(command(QString)), this, SLOT(onCommand(QString)));
    connect(ui->btnClose, SIGNAL(clicked()), this, SLOT(btnClose()));
    connect(ui->btn1, SIGNAL(clicked()), this, SLOT(btn1()));
    connect(ui->btn2, SIGNAL(clicked()), this, SLOT(btn2()));
    connect(ui->btn3, SIGNAL(clicked()), this, SLOT(btn3()));
    connect(ui->btn4, SIGNAL(clicked()), this, SLOT(btn4()));
    connect(ui->btn5, SIGNAL(clicked()), this, SLOT(btn5()));
    connect(ui->btn6, SIGNAL(clicked()), this, SLOT(btn6()));
    connect(ui->btn7, SIGNAL(clicked()), this, SLOT(btn7()));
    connect(ui->btn8, SIGNAL(clicked()), this, SLOT(btn8()));
    connect(ui->btn9, SIGNAL(clicked()), this, SLOT(btn9()));
    connect(ui->btn10, SIGNAL(clicked()), this, SLOT(btn10()));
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
    connect(telnet, &QTelnetSocket::echoLocal, this, [this](bool echo) { setServerEcho(!echo); });
    connect(new ConsoleSizeWatch(ui->txtConsole), &ConsoleSizeWatch::sizeChanged, telnet,
            &QTelnetSocket::setWindowSize);
    connect(telnet, &QTelnetSocket::promptMark, speech, &SpeechQueue::speakUnfinishedLine);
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
        infoDialog = new Info();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            infoDialog->fitInto(screen->availableGeometry());
        }
    }
    infoDialog->exec();
    ui->cbCmd->setFocus();
}

// A dialog of its preferred size where that fits; on a lower screen its free space gives up
// the missing height, title bar included, so that nothing is cut off below.
void Vexto::fitIntoScreen(QWidget& dialog)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    dialog.winId(); // the native window, so that the platform knows its frame
    const QMargins frame =
        dialog.windowHandle() ? dialog.windowHandle()->frameMargins() : QMargins();
    const QRect inner = initialWindowGeometry(dialog.size(), screen->availableGeometry(), frame);
    dialog.resize(inner.size().expandedTo(dialog.minimumSizeHint()));
}

void Vexto::openSettings()
{
    // Made when first opened, not at start-up; it fills its fields from the file then.
    if (!settingsDialog) {
        settingsDialog = new Settings();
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
    switch (telnet->sessionState()) {
    case QAbstractSocket::ConnectedState:
        loginSent = false;
        passwordSent = false;
        endedByPlayer = true;
        telnet->disconnectFromHost();
        break;
    case QAbstractSocket::UnconnectedState:
        connectToGame();
        break;
    case QAbstractSocket::ClosingState:
        // "Schließen erzwingen"
        endedByPlayer = true;
        telnet->cancel();
        break;
    default:
        // "Abbrechen": the attempt ends, and nothing is tried again until the player asks.
        setStatusText(tr("\n<Vexto> Verbindungsaufbau abgebrochen"), true);
        endedByPlayer = true;
        telnet->cancel();
        break;
    }
    ui->cbCmd->setFocus();
}

void Vexto::addressEnter()
{
    if (telnet->sessionState() != QAbstractSocket::ConnectedState) {
        connectToGame();
    }
    ui->cbCmd->setFocus();
}

void Vexto::connectToGame()
{
    const QString host = ui->txtAddr->text();
    const auto port = static_cast<quint16>(ui->sbPort->value());
    // A host that has shown a verified certificate once never gets plain text again: a plain
    // answer from it now is an attacker in the path, after the password.
    if (!ui->cbTLS->isChecked()) {
        telnet->setTls(QTelnetSocket::Tls::Off);
    } else if (isKnownTlsHost(*settings, host, port)) {
        telnet->setTls(QTelnetSocket::Tls::Required);
    } else {
        telnet->setTls(QTelnetSocket::Tls::Preferred);
    }
    if (telnet->sessionState() != QAbstractSocket::ConnectedState) {
        loginPrompts.reset();
        endedByPlayer = false;
    }
    telnet->connectToHost(host, port);
}

void Vexto::announcePlainFallback()
{
    setStatusText(
        tr("\n<Vexto> Der Server bietet kein TLS an, die Verbindung ist unverschlüsselt."), true);
}

void Vexto::rememberTlsHost()
{
    ::rememberTlsHost(*settings, telnet->peerName(), telnet->peerAddress(), telnet->peerPort());
}

void Vexto::writeUserSetting(const char* key, const QVariant& value)
{
    settings->beginGroup(QLatin1String(SettingsKey::userGroup));
    settings->setValue(QLatin1String(key), value);
    settings->endGroup();
}

void Vexto::addressChanged(QString txt)
{
    writeUserSetting(SettingsKey::address, txt);
}

void Vexto::portChanged(int val)
{
    writeUserSetting(SettingsKey::port, val);
}

void Vexto::writeCheckBoxSetting(const char* key, int val)
{
    if (val == Qt::Checked) {
        writeUserSetting(key, QStringLiteral("1"));
    } else if (val == Qt::Unchecked) {
        writeUserSetting(key, QStringLiteral("0"));
    }
    ui->cbCmd->setFocus();
}

void Vexto::tlsChanged(int val)
{
    writeCheckBoxSetting(SettingsKey::tls, val);
}

void Vexto::autologinChanged(int val)
{
    writeCheckBoxSetting(SettingsKey::autologin, val);
}

QString Vexto::peerDescription() const
{
    return QStringLiteral("%1 %2:%3")
        .arg(telnet->peerName(), telnet->peerAddress().toString())
        .arg(telnet->peerPort());
}

void Vexto::onStateChanged(QAbstractSocket::SocketState s)
{
    QString text;
    QString caption;
    // What the server left unfinished is shown as it is before the end is.
    if (s == QAbstractSocket::ClosingState || s == QAbstractSocket::UnconnectedState) {
        heldTextTimer->stop();
        const QString rest = incomingText.flush();
        if (!rest.isEmpty()) {
            showText(rest);
        }
    }
    switch (s) {
    case QAbstractSocket::UnconnectedState: {
        setServerEcho(false);
        showSessionSecurity(QString());
        // What the player ended needs no reason: any error left from before is stale.
        const QString reason = endedByPlayer ? QString() : connectionErrorText();
        if (!reason.isEmpty()) {
            setStatusText(reason, true);
        }
        endedByPlayer = false;
        text = tr("\n<Vexto> Getrennt");
        caption = tr("Verbinde");
        break;
    }
    case QAbstractSocket::HostLookupState:
        text = tr("\n<Vexto> DNS Auflösung %1").arg(telnet->peerName());
        caption = tr("Abbrechen");
        break;
    case QAbstractSocket::ConnectingState:
        return;
    case QAbstractSocket::ConnectedState:
        text = tr("\n<Vexto> Verbunden zu %1, %2").arg(peerDescription(), sessionSecurity());
        showSessionSecurity(sessionSecurity());
        caption = tr("Trennen");
        break;
    case QAbstractSocket::BoundState:
        text = tr("\n<Vexto> Verlinkt");
        caption = tr("- - - -");
        break;
    case QAbstractSocket::ListeningState:
        text = tr("\n<Vexto> Lausche");
        caption = tr("- - - -");
        break;
    case QAbstractSocket::ClosingState:
        text = tr("\n<Vexto> Trenne Verbindung");
        caption = tr("Schließen erzwingen");
        break;
    default:
        return;
    }
    setStatusText(text, true);
    ui->btConnect->setText(caption);
}

QString Vexto::sessionSecurity() const
{
    if (!telnet->isEncrypted()) {
        return tr("unverschlüsselt");
    }
    switch (telnet->sessionProtocol()) {
    case QSsl::TlsV1_3:
        return tr("verschlüsselt (TLS 1.3)");
    case QSsl::TlsV1_2:
        return tr("verschlüsselt (TLS 1.2)");
    default:
        return tr("verschlüsselt (TLS)");
    }
}

// A label of its own beside the status texts, which a screen reader reads with the status bar
// and which stays while other texts come and go; empty when no session is up.
void Vexto::showSessionSecurity(const QString& security)
{
    securityLabel->setText(security.isEmpty() ? tr("nicht verbunden") : security);
}

QString Vexto::connectionErrorText() const
{
    return ::connectionErrorText({telnet->connectionError(), telnet->sslHandshakeErrors(),
                                  telnet->errorString(), telnet->peerName(), ui->sbPort->value(),
                                  telnet->endReason(), telnet->tlsFailure(),
                                  telnet->handshakeGotPastHello()});
}

void Vexto::setServerEcho(bool serverEchoes)
{
    serverEcho = serverEchoes;
    ui->cbCmd->setSecretInput(serverEchoes);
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

// Incoming text and the session log

// Only the server's text can hold its prompts; the client's own texts pass showText alone.
void Vexto::addText(const char* msg, int count)
{
    const QString text = incomingText.take(msg, count);
    showText(text);
    runAutologin(text);
    if (incomingText.holdsText()) {
        heldTextTimer->start();
    } else {
        heldTextTimer->stop();
    }
}

// A server that starts a window title or a device string and never ends it would otherwise
// hide the game's text behind it, a prompt too, until it sends over a thousand characters more.
void Vexto::showHeldText()
{
    const QString rest = incomingText.flush();
    if (!rest.isEmpty()) {
        showText(rest);
        runAutologin(rest);
    }
}

void Vexto::showText(const QString& text, TextOrigin origin)
{
    if (logging) {
        writeLog(text);
    }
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

void Vexto::writeLog(QString text)
{
    text = withoutEscapeSequences(text);
    // A log holds everything the server said, private messages included.
    if (openOwnerOnlyForAppend(*logFile)) {
        // UTF-8 on every system: Windows would otherwise write its ANSI code page.
        QTextStream stream(logFile);
        stream.setCodec("UTF-8");
        stream << text;
        logFailureShown = false;
    } else if (!logFailureShown) {
        // Straight into the console: through the pipeline it would be logged, and fail again.
        logFailureShown = true;
        ui->txtConsole->appendPlainText(logFailureText());
        scrollToBottom();
    }
    if (logFile->isOpen()) {
        logFile->close();
    }
}

QString Vexto::logFailureText() const
{
    const QFileInfo file(logFile->fileName());
    const QFileInfo folder(file.absolutePath());
    QString reason;
    if (!folder.exists()) {
        reason = tr("den Ordner %1 gibt es nicht").arg(QDir::toNativeSeparators(folder.filePath()));
    } else if (!folder.isDir()) {
        reason =
            tr("%1 ist eine Datei, kein Ordner").arg(QDir::toNativeSeparators(folder.filePath()));
    } else if (file.exists() && !file.isWritable()) {
        reason = tr("die Datei ist schreibgeschützt");
    } else if (!file.exists() && !folder.isWritable()) {
        reason = tr("im Ordner %1 darf Vexto nicht schreiben")
                     .arg(QDir::toNativeSeparators(folder.filePath()));
    } else {
        reason = tr("das System verweigert es (%1)").arg(logFile->errorString());
    }
    return tr("\n<Vexto> Das Log %1 lässt sich nicht schreiben: %2. \"Log\" bleibt an und "
              "versucht es mit jedem neuen Text wieder.\n")
        .arg(QDir::toNativeSeparators(file.filePath()), reason);
}

void Vexto::logChanged(int val)
{
    if (val == Qt::Checked) {
        logging = true;
        logFailureShown = false;
        delete logFile;
        logFile = new QFile(QDir::currentPath() + QStringLiteral("/logs/") +
                            QDateTime::currentDateTime().toString(QLatin1String(logTimePattern)) +
                            QStringLiteral(".log"));
    } else if (val == Qt::Unchecked) {
        logging = false;
    }
    ui->cbCmd->setFocus();
}

// Automatic login

void Vexto::runAutologin(const QString& text)
{
    settings->beginGroup(QLatin1String(SettingsKey::userGroup));
    const bool active = settings->value(QLatin1String(SettingsKey::autologin)).toInt() == 1;
    const QString login =
        active ? settings->value(QLatin1String(SettingsKey::login)).toString() : QString();
    const QString pass =
        active ? settings->value(QLatin1String(SettingsKey::pass)).toString() : QString();
    settings->endGroup();
    if (login.isEmpty() || pass.isEmpty()) {
        return;
    }

    switch (loginPrompts.take(text)) {
    case LoginPrompts::Prompt::Name:
        if (!loginSent) {
            loginSent = true;
            loginPrompts.nameSent();
            // The name is no secret, even when the server echoes at its prompt.
            sendCommand(login, WhileEchoing::Log);
        }
        break;
    case LoginPrompts::Prompt::Password:
        if (!passwordSent) {
            passwordSent = true;
            if (telnet->sessionState() == QAbstractSocket::ConnectedState) {
                sendStoredPassword(pass);
            }
        }
        break;
    case LoginPrompts::Prompt::None:
        break;
    }
}

// A value made with another installation key, or damaged, decrypts to garbage whose control
// bytes would become extra command lines; such a password is not sent at all. Nor is any
// password sent in the clear unless the player chose a plain connection: a plain answer to
// the TLS handshake may be someone in the path.
void Vexto::sendStoredPassword(const QString& storedValue)
{
    if (!telnet->isEncrypted() && !telnet->isPlainByChoice()) {
        setStatusText(tr("\n<Vexto> Automatischer Login angehalten: die Verbindung ist "
                         "unverschlüsselt, das Passwort wird nicht gesendet. Bitte selbst "
                         "eingeben."),
                      true);
        return;
    }
    const QString password = passwordStore->decrypt(storedValue);
    if (!isReadablePassword(password)) {
        setStatusText(tr("\n<Vexto> Das gespeicherte Passwort lässt sich nicht lesen; bitte in den "
                         "Einstellungen (Strg+S) neu eingeben."),
                      true);
        return;
    }
    telnet->sendData(password.toUtf8());
    telnet->sendData(QByteArray("\n"));
}

// Command input

void Vexto::onCommand(QString cmd)
{
    sendPlayerCommand(cmd);
}

// Once the player answers the server after the name, the login is theirs: a later line that
// says "Password", a page of another player among them, gets nothing.
void Vexto::sendPlayerCommand(const QString& cmd)
{
    loginPrompts.playerSent();
    sendCommand(cmd);
}

void Vexto::sendCommand(const QString& cmd, WhileEchoing echoing)
{
    if (telnet->sessionState() != QAbstractSocket::ConnectedState) {
        return;
    }
    // What the player types while the server echoes is a password: never logged.
    if (logging && (!serverEcho || echoing == WhileEchoing::Log)) {
        writeLog(cmd + QLatin1Char('\n'));
    }
    telnet->sendData(cmd.toUtf8());
    telnet->sendData(QByteArray("\n"));
    ui->txtConsole->appendPlainText(QStringLiteral("\n"));
    scrollToEnd();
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
    settings->beginGroup(QLatin1String(SettingsKey::buttonsGroup));
    const QString commands = settings->value(SettingsKey::buttonCmd(n)).toString();
    settings->endGroup();
    for (const QString& piece : commands.split(QLatin1Char(';'))) {
        sendPlayerCommand(piece);
    }
    ui->cbCmd->setFocus();
}

void Vexto::btn1()
{
    runFreeButton(1);
}
void Vexto::btn2()
{
    runFreeButton(2);
}
void Vexto::btn3()
{
    runFreeButton(3);
}
void Vexto::btn4()
{
    runFreeButton(4);
}
void Vexto::btn5()
{
    runFreeButton(5);
}
void Vexto::btn6()
{
    runFreeButton(6);
}
void Vexto::btn7()
{
    runFreeButton(7);
}
void Vexto::btn8()
{
    runFreeButton(8);
}
void Vexto::btn9()
{
    runFreeButton(9);
}
void Vexto::btn10()
{
    runFreeButton(10);
}

void Vexto::updateButtonCaptions()
{
    const std::array<QPushButton*, SettingsKey::buttonCount> buttons = {
        ui->btn1, ui->btn2, ui->btn3, ui->btn4, ui->btn5,
        ui->btn6, ui->btn7, ui->btn8, ui->btn9, ui->btn10};
    settings->beginGroup(QLatin1String(SettingsKey::buttonsGroup));
    for (int n = 1; n <= SettingsKey::buttonCount; ++n) {
        buttons[n - 1]->setText(QStringLiteral("F%1: ").arg(n) +
                                settings->value(SettingsKey::buttonText(n)).toString());
    }
    const int visible = settings->value(QLatin1String(SettingsKey::buttonsVisible)).toInt();
    if (visible == 1 || visible == 0) {
        for (QPushButton* button : buttons) {
            button->setVisible(visible == 1);
        }
    }
    settings->endGroup();
}

void Vexto::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const ScreenReaderKey screenReader = screenReaderKey(key, event->modifiers());
    if (screenReader.action != ScreenReaderKey::Action::None) {
        handleScreenReaderKey(screenReader);
        return;
    }
    if (key == Qt::Key_Up) {
        focusNewestHistory();
    } else if (key == Qt::Key_Down) {
        focusOldestHistory();
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F10) {
        runFreeButton(key - Qt::Key_F1 + 1);
    }

    const ReadbackKey readback = readbackKey(key, event->modifiers());
    if (readback != ReadbackKey::None) {
        readBack(readback);
        return;
    }
    const QString direction = keypadDirection(key, event->modifiers());
    if (!direction.isEmpty()) {
        sendPlayerCommand(direction);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The console follows new text again once the view is back at the bottom, whichever way.
void Vexto::readBack(ReadbackKey key)
{
    QScrollBar* bar = ui->txtConsole->verticalScrollBar();
    switch (key) {
    case ReadbackKey::PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case ReadbackKey::PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case ReadbackKey::Start:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case ReadbackKey::End:
        scrollToBottom();
        break;
    case ReadbackKey::None:
        break;
    }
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
    settings->beginGroup(QLatin1String(SettingsKey::userGroup));
    speech->setEnabled(settings->value(QLatin1String(SettingsKey::speech)).toInt() == 1);
    speech->setSilentLines(
        SilentLines(settings->value(QLatin1String(SettingsKey::speechSilent)).toString()));
    settings->endGroup();
    telnet->setScreenReader(speech->isEnabled());
    speechOutput->update(*settings);
}

void Vexto::handleScreenReaderKey(const ScreenReaderKey& key)
{
    switch (key.action) {
    case ScreenReaderKey::Action::ToggleSpeech:
        toggleSpeech();
        break;
    case ScreenReaderKey::Action::StopSpeech:
        speech->stop();
        break;
    case ScreenReaderKey::Action::SpeakLine:
        speakRecentLine(key.line);
        break;
    case ScreenReaderKey::Action::ReadingMode:
        readingMode->enter();
        break;
    case ScreenReaderKey::Action::None:
        break;
    }
}

void Vexto::toggleSpeech()
{
    const bool on = !speech->isEnabled();
    // A screen reader started since is heard from now on.
    speechOutput->update(*settings);
    if (on && !speech->canSpeak()) {
        ui->statusBar->showMessage(tr("Keine Sprachausgabe vorhanden, Vorlesen bleibt aus"));
        return;
    }
    writeUserSetting(SettingsKey::speech, on ? QStringLiteral("1") : QStringLiteral("0"));
    speech->setEnabled(on);
    telnet->setScreenReader(on);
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
    if (const std::optional<ThemeColors> colors = themeColors(storedThemeMode(*settings))) {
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
