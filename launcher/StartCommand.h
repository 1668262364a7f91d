#pragma once

// Starts the program at a path relative to the current directory as an independent
// process and returns at once, without waiting for it and without reporting anything.
void startCommand(const char* relativePath);
