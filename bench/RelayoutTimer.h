#pragma once

#include <functional>

class ConsoleLayout;

// What the player waits for when the whole history has to follow a change of width or font.
struct RelayoutTimes
{
    double longestBlockMs = 0; // the longest the event loop stayed away
    double allMeasuredMs = 0;  // until every paragraph was measured again
};

// Makes the change, then runs the event loop until the layout has measured everything again,
// and until `done` says so.
RelayoutTimes timeRelayout(
    const ConsoleLayout* layout, const std::function<void()>& change,
    const std::function<bool()>& done = [] { return true; });
