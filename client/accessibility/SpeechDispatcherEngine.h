#pragma once

#include "accessibility/SpeechEngine.h"

#include <libspeechd.h>

#include <cstddef>

// Speech through speech-dispatcher's own library, on a connection of the client's own: game
// text at its text priority, the client's messages at message priority, so a screen reader's
// speech and the client's meet as speech-dispatcher ranks them. Stopping cancels only what
// this connection said, never another program's speech. Rate and voice stay as the desktop
// set them; only the language is German, the game's.
class SpeechDispatcherEngine : public SpeechEngine
{
    Q_OBJECT

public:
    explicit SpeechDispatcherEngine(QObject* parent = nullptr);
    ~SpeechDispatcherEngine() override;

    bool isConnected() const { return connection != nullptr; }

    void say(const QString& text) override;
    void sayMessage(const QString& text) override;
    void stop() override;
    bool canSpeak() const override { return isConnected(); }

private:
    // From speech-dispatcher's thread, for each message of this connection that ended.
    static void ended(std::size_t message, std::size_t client, int notification);

    void speak(const QString& text, int priority);
    void messageEnded(int message);
    void finishLater();

    SPDConnection* connection = nullptr;
    int clientId = -1;
    // The message being spoken, or -1.
    int current = -1;
    // What was asked for could not be said; the queue hears so from the event loop.
    bool failed = false;
};
