/*
 * Ties a designer form to one game session, its settings, dialogs, news request and speech output.
 * Socket state changes arrive in onStateChanged(), command lines in onCommand(), and the ten free
 * buttons all end in runFreeButton(). Text to be shown carries an origin, which separates the
 * client's own messages from the game's. The methods share their state through the pointers at the
 * end of the class.
 */
#pragma once

#include <QAbstractSocket>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <array>

// Only pointers to these types appear below, so forward declarations are enough and their headers
// stay out of every file that includes this one.
class DataCollector;
class GameSession;
class Info;
class NewsDownload;
class QKeyEvent;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class Settings;
class SettingsModel;
class ReadingMode;
class ScreenReaderPresence;
class SpeechOutputChoice;
class SpeechQueue;

namespace Ui {
// A separate type from the window class of the same name below; the namespace keeps the two apart.
class Vexto;
}

// The main window: shows the game session and hands it the player's input.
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
    // The name follows Qt's on_<object>_<signal> pattern, which connectSlotsByName() matches as
    // text, so renaming the button or the slot breaks such a link without a compile error.
    void on_btConnect_clicked();
    void onCommand(QString cmd);
    void btnClose();
    // The numbers passed on run from 1 to 10, while the array from freeButtons() is indexed from 0
    // to 9.
    void btn1() { runFreeButton(1); }
    void btn2() { runFreeButton(2); }
    void btn3() { runFreeButton(3); }
    void btn4() { runFreeButton(4); }
    void btn5() { runFreeButton(5); }
    void btn6() { runFreeButton(6); }
    void btn7() { runFreeButton(7); }
    void btn8() { runFreeButton(8); }
    void btn9() { runFreeButton(9); }
    void btn10() { runFreeButton(10); }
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
    void toggleSpeech();
    void speakRecentLine(int n);
    void loadConnectionSettings();
    void reportUnsavedSettings();
    void scrollToEnd();
    void scrollToBottom();
    void connectSignals();
    // Renders and scrolls to a piece of text. Whose text it is: the client's own is spoken
    // before game text and never skipped.
    enum class TextOrigin
    {
        Server,
        Client,
    };
    // Client messages must name their origin, because a call without one counts as game text.
    void showText(const QString& text, TextOrigin origin = TextOrigin::Server);
    // A line the player typed, or sent with a button or key.
    void sendPlayerCommand(const QString& cmd);
    void focusNewestHistory();
    void focusOldestHistory();
    void runFreeButton(int n);
    void printHelp(const QString& text);
    void updateButtonCaptions();
    std::array<QPushButton*, 10> freeButtons() const;
    void applyTheme();
    void setThemeColors(const QString& foreground, const QString& background);
    void requestNews();
    void runAutologin(const QString& text);
    void connectToGame();
    void showSessionSecurity(const QString& security);

    // These three have no initial value here, so the constructor must set them before anything
    // reads them.
    Ui::Vexto* ui;
    SettingsModel* settings;
    GameSession* session;
    Info* infoDialog = nullptr;
    Settings* settingsDialog = nullptr;
    DataCollector* collector = nullptr;
    QNetworkAccessManager* newsManager = nullptr;
    // Until it has told what came of the request.
    QPointer<NewsDownload> newsDownload;
    QLabel* securityLabel = nullptr;
    SpeechQueue* speech = nullptr;
    SpeechOutputChoice* speechOutput = nullptr;
    ReadingMode* readingMode = nullptr;
    ScreenReaderPresence* screenReader = nullptr;
};
