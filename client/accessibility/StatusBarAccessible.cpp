/*
 * Lets assistive technology read the status bar's current message as its name, through an
 * interface that `factory` creates.
 */
#include "accessibility/StatusBarAccessible.h"

#include <QStatusBar>

StatusBarAccessible::StatusBarAccessible(QStatusBar* bar)
    : QAccessibleWidget(bar, QAccessible::StatusBar)
{
}

QAccessibleInterface* StatusBarAccessible::factory(const QString& className, QObject* object)
{
    auto* bar = qobject_cast<QStatusBar*>(object);
    // Qt asks factories about an object's base classes too, so a subclass of QStatusBar is matched
    // under this name.
    return bar && className == QLatin1String("QStatusBar") ? new StatusBarAccessible(bar) : nullptr;
}

QString StatusBarAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString message = static_cast<QStatusBar*>(widget())->currentMessage();
        if (!message.isEmpty()) {
            return message;
        }
    }
    return QAccessibleWidget::text(t);
}
