#pragma once

#include "accessibility/SpeechQueue.h"

// How many lines wait behind the one being spoken, which the queue tells nobody else.
class SpeechQueueState
{
public:
    static int waitingLines(const SpeechQueue& queue) { return int(queue.waiting.size()); }
};
