#include "accessibility/SilentSpeechEngine.h"

// A build without a speech module.
std::unique_ptr<SpeechEngine> makeSystemSpeechEngine()
{
    return std::make_unique<SilentSpeechEngine>();
}
