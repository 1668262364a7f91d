/*
 * Takes key presses in two stages: the event filter hands keypad keys out as a signal and swallows
 * them, and keyPressEvent() looks the others up in the key table and sends, steps through the
 * history or ignores them so that the parent gets them. The history is the combo box's own item
 * list, with historyPosition as the cursor in it.
 */
#include "window/QCmdWidget.h"

#include "accessibility/SecretTextAccessible.h"
#include "window/KeyTable.h"

#include <QKeyEvent>
#include <QLineEdit>

QCmdWidget::QCmdWidget(QWidget* parent) : QComboBox(parent)
{
    // The box filters its own events, so eventFilter() runs before keyPressEvent() sees a key.
    installEventFilter(this);
}

void QCmdWidget::showHistoryLine(int index)
{
    // With three items, index 3 or above means the empty line, and anything below 0 becomes 0.
    historyPosition = qBound(0, index, count());
    setEditText(historyPosition < count() ? itemText(historyPosition) : QString());
}

void QCmdWidget::focusHistoryLine(int index)
{
    setFocus(Qt::OtherFocusReason);
    showHistoryLine(index);
}

void QCmdWidget::setSecretInput(bool secret)
{
    secretInput = secret;
    if (lineEdit()) {
        lineEdit()->setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
        SecretTextAccessible::echoModeChanged(lineEdit());
    }
}

bool QCmdWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->modifiers() & Qt::KeypadModifier) {
            emit numPadKeyEvent(keyEvent);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void QCmdWidget::keyPressEvent(QKeyEvent* event)
{
    const KeyBinding binding = commandBoxKey(event->key(), event->modifiers());
    switch (binding.action) {
    case KeyAction::SendLine: {
        const QString line = currentText();
        if (!line.isEmpty() && !secretInput) {
            addItem(QIcon(), line);
            if (lineEdit()) {
                lineEdit()->selectAll();
            }
        }
        // Empty and secret lines are emitted too; they only miss the history.
        emit command(currentText());
        clearEditText();
        historyPosition = count();
        return;
    }
    // The combo box would step from its current item, which is not the line being edited.
    case KeyAction::HistoryBack:
        // With an empty history, stepping back would wipe what is being typed.
        if (count() > 0) {
            showHistoryLine(historyPosition - 1);
        }
        return;
    case KeyAction::HistoryForward:
        showHistoryLine(historyPosition + 1);
        return;
    case KeyAction::None:
        QComboBox::keyPressEvent(event);
        return;
    default:
        // The window's keys travel on to it (the combo box would open its list on F4).
        event->ignore();
        return;
    }
}
