#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QStatusBar;
class QTextConsole;
class QWidget;
class ReadingMode;
class ScreenReaderPresence;
class SettingsModel;
class SpeechOutputChoice;
class SpeechQueue;

// Whose text is read: the client's own goes before game text that still waits, and is never
// left out.
enum class TextOrigin
{
    Server,
    Client,
};

// Playing the main window with a screen reader or with Vorlesen, the client's own speech: names
// the parts the widgets make themselves, tells assistive technology of the console's new text,
// offers reading mode, and drives the speech queue from the settings and the player's keys.
class ScreenReaderSupport : public QObject
{
    Q_OBJECT

public:
    ScreenReaderSupport(QWidget* window, QTextConsole* console, QComboBox* commandBox,
                        QStatusBar* statusBar, SettingsModel& settings);

    // Vorlesen, its silent lines and its output as stored.
    void loadSettings();
    bool isSpeechOn() const;
    // Spoken only with Vorlesen on.
    void read(const QString& text, TextOrigin origin);
    // An unfinished line the server marked as a prompt.
    void readPrompt();

    // The player's keys.
    void toggleSpeech();
    void stopSpeech();
    void speakRecentLine(int n);
    void enterReadingMode();

signals:
    // Vorlesen as loaded or switched by the player.
    void speechSwitched(bool on);

private:
    QTextConsole* console;
    QStatusBar* statusBar;
    SettingsModel& settings;
    SpeechQueue* speech = nullptr;
    SpeechOutputChoice* speechOutput = nullptr;
    ReadingMode* readingMode = nullptr;
    ScreenReaderPresence* presence = nullptr;
};
