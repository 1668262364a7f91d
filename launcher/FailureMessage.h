#pragma once

#include <string>

// Tells the player why the client was not started: in a message box on Windows, where the
// launcher has no console, on the error stream elsewhere. Returns when the player has read it.
void showFailure(const std::string& message);
