#pragma once

// Starts the program at a path relative to the current directory as an independent
// process and returns at once, without waiting for it. False when it could not be started.
bool startCommand(const char* relativePath);
