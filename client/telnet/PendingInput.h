#pragma once

#include <QtGlobal>

// Whether a connected socket has bytes or its end waiting to be read, asked of the system
// without waiting. Unlike a wait of no time on the Qt socket, it leaves no time-out error on
// the socket when nothing is waiting.
bool hasPendingInput(qintptr descriptor);
