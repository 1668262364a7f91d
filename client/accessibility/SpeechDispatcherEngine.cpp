#include "accessibility/SpeechDispatcherEngine.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <map>

namespace {

constexpr char clientName[] = "Vexto";
constexpr char connectionName[] = "speech";
constexpr char language[] = "de";

// The engines by their connection's client id, for the callbacks, which know only that id.
QMutex enginesLock;
std::map<std::size_t, SpeechDispatcherEngine*>& engines()
{
    static std::map<std::size_t, SpeechDispatcherEngine*> byClient;
    return byClient;
}

} // namespace

SpeechDispatcherEngine::SpeechDispatcherEngine(QObject* parent) : SpeechEngine(parent)
{
    char* error = nullptr;
    // The default address: the desktop's speech-dispatcher, or SPEECHD_ADDRESS.
    connection =
        spd_open2(clientName, connectionName, nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    free(error);
    if (!connection) {
        return;
    }
    clientId = spd_get_client_id(connection);
    {
        const QMutexLocker lock(&enginesLock);
        engines()[std::size_t(clientId)] = this;
    }
    connection->callback_end = [](std::size_t message, std::size_t client,
                                  SPDNotificationType type) { ended(message, client, type); };
    connection->callback_cancel = connection->callback_end;
    spd_set_notification_on(connection, SPD_END);
    spd_set_notification_on(connection, SPD_CANCEL);
    spd_set_language(connection, language);
}

SpeechDispatcherEngine::~SpeechDispatcherEngine()
{
    if (!connection) {
        return;
    }
    {
        const QMutexLocker lock(&enginesLock);
        engines().erase(std::size_t(clientId));
    }
    spd_cancel(connection);
    spd_close(connection);
}

void SpeechDispatcherEngine::ended(std::size_t message, std::size_t client, int)
{
    const QMutexLocker lock(&enginesLock);
    const auto found = engines().find(client);
    if (found == engines().end()) {
        return;
    }
    SpeechDispatcherEngine* engine = found->second;
    QMetaObject::invokeMethod(
        engine, [engine, message] { engine->messageEnded(int(message)); }, Qt::QueuedConnection);
}

void SpeechDispatcherEngine::say(const QString& text)
{
    speak(text, SPD_TEXT);
}

void SpeechDispatcherEngine::sayMessage(const QString& text)
{
    speak(text, SPD_MESSAGE);
}

void SpeechDispatcherEngine::speak(const QString& text, int priority)
{
    current =
        connection ? spd_say(connection, SPDPriority(priority), text.toUtf8().constData()) : -1;
    failed = current < 0;
    if (failed) {
        finishLater();
    }
}

// An end or a cancel that this engine did not ask for (speech-dispatcher cancels text for
// speech it ranks higher): either way the queue goes on.
void SpeechDispatcherEngine::messageEnded(int message)
{
    if (message != current) {
        return;
    }
    current = -1;
    emit finished();
}

// Later, so a queue that goes on at once does not recurse through all it holds.
void SpeechDispatcherEngine::finishLater()
{
    QTimer::singleShot(0, this, [this] {
        if (failed) {
            failed = false;
            emit finished();
        }
    });
}

void SpeechDispatcherEngine::stop()
{
    current = -1;
    failed = false;
    if (connection) {
        spd_cancel(connection);
    }
}

std::unique_ptr<SpeechEngine> makeSystemSpeechEngine()
{
    return std::make_unique<SpeechDispatcherEngine>();
}
