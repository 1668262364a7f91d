#pragma once

#include "window/IncomingText.h"
#include "window/LoginPrompts.h"
#include "window/ReadbackKeys.h"

#include <QAbstractSocket>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

class DataCollector;
class Info;
class NewsDownload;
class PasswordStore;
class QFile;
class QKeyEvent;
class QLabel;
class QNetworkAccessManager;
class QSettings;
class QTelnetSocket;
class QTimer;
class Settings;
class ReadingMode;
class ScreenReaderPresence;
class SpeechOutputChoice;
class SpeechQueue;
struct ScreenReaderKey;

namespace Ui {
class Vexto;
}

// The main window and the hub of a game session.
class Vexto : public QMainWindow
{
    Q_OBJECT

public:
    explicit Vexto(QWidget* parent = nullptr);
    ~Vexto() override;

public slots:
    void setStatusText(QString msg, bool onMainWindow = false);
    void addText(const char* msg, int count);
    void handleNumPadEvent(QKeyEvent* event);
    void openLinkInExternalBrowser(QUrl url);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onStateChanged(QAbstractSocket::SocketState s);
    void on_btConnect_clicked();
    void onCommand(QString cmd);
    void btnClose();
    void btn1();
    void btn2();
    void btn3();
    void btn4();
    void btn5();
    void btn6();
    void btn7();
    void btn8();
    void btn9();
    void btn10();
    void openInfo();
    void openFunktionen();
    void openNavigation();
    void openSettings();
    void addressEnter();
    void addressChanged(QString txt);
    void portChanged(int val);
    void tlsChanged(int val);
    void autologinChanged(int val);
    void logChanged(int val);

private:
    void nameAccessibleParts();
    void setUpScreenReaderSupport();
    void loadSpeechSetting();
    void handleScreenReaderKey(const ScreenReaderKey& key);
    void toggleSpeech();
    void speakRecentLine(int n);
    void loadConnectionSettings();
    void reportUnsavedSettings();
    void scrollToEnd();
    void scrollToBottom();
    void connectSignals();
    // Logs, renders and scrolls to a piece of text. Whose text it is: the client's own is
    // spoken before game text and never skipped.
    enum class TextOrigin
    {
        Server,
        Client,
    };
    void showText(const QString& text, TextOrigin origin = TextOrigin::Server);
    void writeLog(QString text);
    // Which log file cannot be written and why, as the console says it.
    QString logFailureText() const;
    // How a command goes into the session log while the server echoes (when what the player
    // types is a password).
    enum class WhileEchoing
    {
        KeepOutOfLog,
        Log,
    };
    void sendCommand(const QString& cmd, WhileEchoing echoing = WhileEchoing::KeepOutOfLog);
    // A line the player typed, or sent with a button or key.
    void sendPlayerCommand(const QString& cmd);
    void focusNewestHistory();
    void focusOldestHistory();
    void readBack(ReadbackKey key);
    void runFreeButton(int n);
    void printHelp(const QString& text);
    void updateButtonCaptions();
    void applyTheme();
    void setThemeColors(const QString& foreground, const QString& background);
    void requestNews();
    void runAutologin(const QString& text);
    static void fitIntoScreen(QWidget& dialog);
    void showHeldText();
    void connectToGame();
    void announcePlainFallback();
    void rememberTlsHost();
    void sendStoredPassword(const QString& storedValue);
    void writeUserSetting(const char* key, const QVariant& value);
    void writeCheckBoxSetting(const char* key, int val);
    void setServerEcho(bool serverEchoes);
    QString connectionErrorText() const;
    // "verschlüsselt (TLS 1.3)" or "unverschlüsselt", for the session that is up.
    QString sessionSecurity() const;
    void showSessionSecurity(const QString& security);
    QString peerDescription() const;

    Ui::Vexto* ui;
    QTelnetSocket* telnet;
    Info* infoDialog;
    Settings* settingsDialog;
    DataCollector* collector;
    bool loginSent;
    bool passwordSent;
    bool logging;
    QSettings* settings;
    PasswordStore* passwordStore;
    QFile* logFile;
    QNetworkAccessManager* newsManager = nullptr;
    // Until it has told what came of the request.
    QPointer<NewsDownload> newsDownload;
    bool serverEcho = false;
    // The player ended the connection or the attempt with the connect button.
    bool endedByPlayer = false;
    QLabel* securityLabel = nullptr;
    // Until a write succeeds again or a new log is started.
    bool logFailureShown = false;
    IncomingText incomingText;
    // Runs while incoming text waits for the end of its escape sequence.
    QTimer* heldTextTimer = nullptr;
    SpeechQueue* speech = nullptr;
    SpeechOutputChoice* speechOutput = nullptr;
    ReadingMode* readingMode = nullptr;
    ScreenReaderPresence* screenReader = nullptr;
    LoginPrompts loginPrompts;
};
