/*
 * Stands between Qt's accessibility notices and the platform. Once install has run, every update
 * goes to handle, which finds out whether it concerns a masked line edit. If so, text and value
 * changes are rebuilt with masked text; the rest passes as it came. Both ways end in toPlatform,
 * which takes the handler out for the length of one call.
 */
#include "accessibility/SecretTextEvents.h"

#include "accessibility/SecretTextAccessible.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>

namespace {

// Set by install, so that toPlatform can put the handler back.
QAccessible::UpdateHandler ownHandler = nullptr;

// The platform's bridge hears an event when no handler is installed.
void toPlatform(QAccessibleEvent* event)
{
    QAccessible::installUpdateHandler(nullptr);
    // With the handler still installed, this call would come back to it without end.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(ownHandler);
}

// The masked line edit the event tells of, itself or the box it is part of.
const QLineEdit* maskedEditOf(QObject* object)
{
    const QLineEdit* edit = qobject_cast<QLineEdit*>(object);
    if (!edit) {
        // An editable combo box can send notices in its own name, about the text of its line edit.
        if (const auto* box = qobject_cast<QComboBox*>(object)) {
            edit = box->lineEdit();
        }
    }
    return edit && SecretTextAccessible::isMasked(edit) ? edit : nullptr;
}

QString masked(const QLineEdit* edit, const QString& text)
{
    // Here even the length is withheld.
    if (edit->echoMode() == QLineEdit::NoEcho) {
        return QString();
    }
    const QChar mask(
        edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    // One mask character for each typed one, so "abc" becomes three and positions still fit.
    return QString(text.size(), mask);
}

void handle(QAccessibleEvent* event)
{
    const QLineEdit* edit = maskedEditOf(event->object());
    if (!edit) {
        toPlatform(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        // The event that came in is not altered; a new one takes its object and position.
        QAccessibleTextInsertEvent safe(event->object(), inserted->changePosition(),
                                        masked(edit, inserted->textInserted()));
        toPlatform(&safe);
        break;
    }
    case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent safe(event->object(), removed->changePosition(),
                                        masked(edit, removed->textRemoved()));
        toPlatform(&safe);
        break;
    }
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent safe(event->object(), updated->changePosition(),
                                        masked(edit, updated->textRemoved()),
                                        masked(edit, updated->textInserted()));
        toPlatform(&safe);
        break;
    }
    case QAccessible::ValueChanged: {
        auto* changed = static_cast<QAccessibleValueChangeEvent*>(event);
        QAccessibleValueChangeEvent safe(event->object(),
                                         masked(edit, changed->value().toString()));
        toPlatform(&safe);
        break;
    }
    default:
        toPlatform(event);
        break;
    }
}

} // namespace

void SecretTextEvents::install()
{
    ownHandler = handle;
    QAccessible::installUpdateHandler(handle);
}
