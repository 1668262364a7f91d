#include "app/EarlySessionBus.h"

#include <QGuiApplication>

#ifdef VEXTO_HAS_DBUS
#include <QDBusConnection>
#endif

std::unique_ptr<QThread> startConnectingToSessionBus()
{
#ifdef VEXTO_HAS_DBUS
    // Only where the bridge connects anyway: elsewhere (offscreen) an early connection could
    // start a bus of its own for nothing.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"))) {
        std::unique_ptr<QThread> connecting(QThread::create([] { QDBusConnection::sessionBus(); }));
        connecting->start();
        return connecting;
    }
#endif
    return nullptr;
}
