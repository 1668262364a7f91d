/*
 * Registers the client's accessible-interface factories and its masked-input event handling with
 * Qt, at most once per process.
 */
#include "accessibility/AccessibleInterfaces.h"

#include "accessibility/ConsoleAccessible.h"
#include "accessibility/SecretTextAccessible.h"
#include "accessibility/SecretTextEvents.h"
#include "accessibility/StatusBarAccessible.h"

#include <QAccessible>

void AccessibleInterfaces::install()
{
    // A static's initialiser runs on the first call only, so no factory is registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(ConsoleAccessible::factory);
        QAccessible::installFactory(SecretTextAccessible::factory);
        QAccessible::installFactory(StatusBarAccessible::factory);
        SecretTextEvents::install();
        return true;
    }();
    Q_UNUSED(installed);
}
