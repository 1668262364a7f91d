// Speaks two lines of game text through the speech queue and the system's speech service,
// then ends: 0 once both are spoken, 1 after a time-out, 77 without a speech-dispatcher engine.

#include "window/SpeechQueue.h"

#include <QCoreApplication>
#include <QTextToSpeech>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int patienceMs = 20000;
constexpr int linesSpoken = 2;
constexpr int skipped = 77;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!QTextToSpeech::availableEngines().contains(QLatin1String("speechd"))) {
        std::puts("SKIP: Qt has no speech-dispatcher engine");
        return skipped;
    }
    SpeechQueue queue;
    std::unique_ptr<SpeechEngine> engine = makeSystemSpeechEngine();
    int finished = 0;
    QObject::connect(engine.get(), &SpeechEngine::finished, &app, [&] {
        if (++finished == linesSpoken) {
            app.exit(0);
        }
    });
    queue.setEngine(std::move(engine));
    queue.setEnabled(true);
    queue.addText(QStringLiteral("Ein Ork greift an.\r\nDu fliehst nach Süden.\r\n"));
    QTimer::singleShot(patienceMs, &app, [&] {
        std::printf("FAIL: %d of %d lines spoken in time\n", finished, linesSpoken);
        app.exit(1);
    });
    return app.exec();
}
