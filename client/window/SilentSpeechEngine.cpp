#include "window/SpeechEngine.h"

#include <QTimer>

namespace {

// For a build without a speech module: says nothing, but finishes, so the queue moves on.
class SilentSpeechEngine : public SpeechEngine
{
public:
    void say(const QString&) override { QTimer::singleShot(0, this, &SpeechEngine::finished); }
    void stop() override {}
};

} // namespace

std::unique_ptr<SpeechEngine> makeSystemSpeechEngine()
{
    return std::make_unique<SilentSpeechEngine>();
}
