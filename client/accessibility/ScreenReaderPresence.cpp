/*
 * Answers whether a screen reader runs, without making the caller wait. On Windows each call asks
 * the system anew. With D-Bus elsewhere, the constructor subscribes to property changes and asks
 * for the current value; replies and change signals arrive through the event loop and write the
 * one flag that isListening reads. With neither, the flag stays false.
 */
#include "accessibility/ScreenReaderPresence.h"

#include "accessibility/SpeechOutputs.h"

#include <QVariantMap>

#if !defined(Q_OS_WIN) && defined(VEXTO_HAS_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#endif

namespace {

#if defined(VEXTO_HAS_DBUS) && !defined(Q_OS_WIN)
const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString screenReaderProperty = QStringLiteral("ScreenReaderEnabled");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
#endif

} // namespace

ScreenReaderPresence::ScreenReaderPresence(QObject* parent) : QObject(parent)
{
#if defined(VEXTO_HAS_DBUS) && !defined(Q_OS_WIN)
    // Subscribed before the first question, so a change in between is not lost. SLOT holds the
    // signature as text: renaming the slot or changing its parameters breaks this at run time, not
    // when compiling.
    QDBusConnection::sessionBus().connect(
        busService, busPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // A bus that starts later may start with a screen reader already switched on.
    auto* watcher = new QDBusServiceWatcher(busService, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &ScreenReaderPresence::askTheBus);
    askTheBus();
#endif
}

bool ScreenReaderPresence::isListening() const
{
#if defined(Q_OS_WIN)
    return SpeechOutputs::screenReaderRuns();
#else
    return listening;
#endif
}

// Asked without waiting: until the answer comes, no screen reader is taken to listen.
void ScreenReaderPresence::askTheBus()
{
#if defined(VEXTO_HAS_DBUS) && !defined(Q_OS_WIN)
    QDBusMessage get = QDBusMessage::createMethodCall(busService, busPath, propertiesInterface,
                                                      QStringLiteral("Get"));
    // Get takes the interface name first, then the property's.
    get << statusInterface << screenReaderProperty;
    // Asking must not start the accessibility bus where nothing runs it: no screen reader then.
    get.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // An error reply leaves the flag as it was.
                if (reply.isValid()) {
                    // Get returns the property wrapped in a D-Bus variant, so it is unwrapped
                    // before it is read as a bool.
                    listening = reply.value().variant().toBool();
                }
                // Each question has its own watcher. It is still emitting here, so it is deleted
                // later rather than at once.
                call->deleteLater();
            });
#endif
}

void ScreenReaderPresence::propertiesChanged(const QString& changedInterface,
                                             const QVariantMap& changed,
                                             const QStringList& invalidated)
{
#if defined(VEXTO_HAS_DBUS) && !defined(Q_OS_WIN)
    // The signal serves whatever interfaces the object has; only the status interface matters
    // here.
    if (changedInterface != statusInterface) {
        return;
    }
    const auto found = changed.find(screenReaderProperty);
    if (found != changed.end()) {
        // Values in the map are already plain variants, unlike the reply to Get.
        listening = found->toBool();
    } else if (invalidated.contains(screenReaderProperty)) {
        // The signal may name a property as changed without its new value, which then has to be
        // fetched.
        askTheBus();
    }
#else
    Q_UNUSED(changedInterface);
    Q_UNUSED(changed);
    Q_UNUSED(invalidated);
#endif
}
