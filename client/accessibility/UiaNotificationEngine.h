#pragma once

#include "accessibility/SpeechEngine.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

// One UI Automation notification, with the arguments UiaRaiseNotificationEvent takes.
struct UiaNotification
{
    // Values of UI Automation's NotificationKind and NotificationProcessing.
    static constexpr int kindOther = 4;
    static constexpr int processingImportantMostRecent = 1;
    static constexpr int processingAll = 2;

    int kind = kindOther;
    int processing = processingAll;
    QString text;
    QString activityId;
};

// Speaks through the player's own screen reader: each text is a UI Automation notification of
// the main window, which NVDA, JAWS and Narrator speak in the player's voice and show in
// braille. A screen reader tells nothing of its progress, so a text counts as spoken after the
// time it takes at a brisk screen-reader pace: the queue above keeps up with the reader and
// skips a flood here too, instead of burying the reader under it.
class UiaNotificationEngine : public SpeechEngine
{
    Q_OBJECT

public:
    // Hands one notification to UI Automation; false when it was refused.
    using Raise = std::function<bool(const UiaNotification&)>;

    static constexpr int charactersPerSecond = 20;
    static constexpr int shortestMs = 400;
    // Narrator drops the older waiting notifications of the same activity on a superseding one.
    static constexpr char activityId[] = "Vexto.Vorlesen";

    explicit UiaNotificationEngine(Raise raise, QObject* parent = nullptr);

    // At once; what follows a stop supersedes what the reader still has of this window.
    void say(const QString& text) override;
    // The reader goes on with what it was handed until a text supersedes it or the player
    // silences the reader with its own key.
    void stop() override;

    // How long a text counts as being spoken.
    static int speakingMs(const QString& text);

private:
    Raise raise;
    QTimer spoken;
    bool supersede = false;
};

// The engine on the window's UI Automation provider; nullptr where Windows has no
// notifications (before Windows 10 version 1709) or the window no provider. Windows only.
std::unique_ptr<SpeechEngine> makeUiaNotificationEngine(QWidget* window);
