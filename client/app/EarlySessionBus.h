#pragma once

#include <QThread>

#include <memory>

// On X11 and Wayland the accessibility bridge connects to the session bus while the first
// widgets are made, and the GUI thread waits for it; without a bus address in the environment
// that means starting dbus-launch, 10–15 ms. Connecting on a thread of its own as soon as the
// application exists lets the bridge find the connection made. Null where there is nothing to
// connect early; the caller waits for the thread before the application goes.
std::unique_ptr<QThread> startConnectingToSessionBus();
