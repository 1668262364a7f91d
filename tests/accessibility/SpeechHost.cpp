// Speaks through the speech queue and speech-dispatcher's library beside another client of the
// same speech-dispatcher, standing in for a screen reader, then ends: 0 once all is done, 1 on a
// fault or after a time-out. First two lines of game text and a message of the client between
// them; then, while the other client speaks, a line that Escape cuts off, which must cut off
// only the client's own speech.

#include "accessibility/SpeechDispatcherEngine.h"
#include "accessibility/SpeechQueue.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

constexpr int patienceMs = 30000;
constexpr int pollMs = 20;

// What the other client heard back: how many of its messages ended, how many were cut off.
std::atomic<int> otherEnded{0};
std::atomic<int> otherCancelled{0};

void otherNotified(std::size_t, std::size_t, SPDNotificationType type)
{
    if (type == SPD_EVENT_END) {
        ++otherEnded;
    } else if (type == SPD_EVENT_CANCEL) {
        ++otherCancelled;
    }
}

int fail(const char* what)
{
    std::printf("FAIL: %s\n", what);
    return 1;
}

bool waitFor(const std::function<bool()>& condition)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(patienceMs);
    while (!condition()) {
        if (!deadline.isActive()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, pollMs);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto owned = std::make_unique<SpeechDispatcherEngine>();
    SpeechDispatcherEngine* engine = owned.get();
    if (!engine->isConnected()) {
        return fail("no connection to speech-dispatcher");
    }
    int finished = 0;
    QObject::connect(engine, &SpeechEngine::finished, &app, [&] { ++finished; });
    SpeechQueue queue;
    queue.setEngine(std::move(owned));
    queue.setEnabled(true);

    queue.addText(QStringLiteral("Ein Ork greift an.\r\nDu fliehst nach Süden.\r\n"));
    queue.addMessage(QStringLiteral("\n<Vexto> Verbunden zu Eldrakar\n"));
    if (!waitFor([&] { return finished == 3; })) {
        return fail("the first three utterances did not all end");
    }

    char* error = nullptr;
    SPDConnection* other =
        spd_open2("orca", "main", nullptr, SPD_MODE_THREADED, nullptr, 0, &error);
    free(error);
    if (!other) {
        return fail("the other client could not connect");
    }
    other->callback_end = otherNotified;
    other->callback_cancel = otherNotified;
    spd_set_notification_on(other, SPD_END);
    spd_set_notification_on(other, SPD_CANCEL);
    spd_say(other, SPD_MESSAGE, "Orca liest vor.");
    queue.addText(QStringLiteral("Das hört niemand.\n"));
    queue.stop();
    const bool heard = waitFor([] { return otherEnded + otherCancelled >= 1; });
    spd_say(other, SPD_MESSAGE, "Orca ist fertig.");
    const bool done = heard && waitFor([] { return otherEnded + otherCancelled >= 2; });
    spd_close(other);
    if (!done) {
        return fail("the other client's speech did not end");
    }
    if (otherCancelled > 0) {
        return fail("stopping the client's speech cut off the other client's");
    }
    std::puts("done");
    return 0;
}
