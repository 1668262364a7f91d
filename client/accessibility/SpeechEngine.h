#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Something that speaks one text at a time: the system's speech service, or in tests a
// recorder. The queue above it decides what is said and when.
class SpeechEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts speaking game text; `finished` follows when the text has been spoken.
    virtual void say(const QString& text) = 0;
    // The same for a message of the client itself, which an engine may rank above game text.
    virtual void sayMessage(const QString& text) { say(text); }
    // Silent at once; no `finished` for what was cut off.
    virtual void stop() = 0;
    // False for an engine that only stands in where there is no speech at all.
    virtual bool canSpeak() const { return true; }

signals:
    void finished();
};

// The platform's speech service, or an engine that says nothing where the client was built
// without one.
std::unique_ptr<SpeechEngine> makeSystemSpeechEngine();
