#include "window/QCmdWidget.h"

#include "accessibility/ScreenReaderKeys.h"
#include "accessibility/SecretTextAccessible.h"
#include "window/ReadbackKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

QCmdWidget::QCmdWidget(QWidget* parent) : QComboBox(parent)
{
    installEventFilter(this);
}

void QCmdWidget::showHistoryLine(int index)
{
    historyPosition = qBound(0, index, count());
    setEditText(historyPosition < count() ? itemText(historyPosition) : QString());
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
    if (readbackKey(event->key(), event->modifiers()) != ReadbackKey::None ||
        screenReaderKey(event->key(), event->modifiers()).action != ScreenReaderKey::Action::None) {
        // Travels on to the window, which scrolls the console or speaks instead.
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_F4:
        // Travels on to the window, where F4 runs free button 4.
        event->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString line = currentText();
        if (!line.isEmpty() && !secretInput) {
            addItem(QIcon(), line);
            if (lineEdit()) {
                lineEdit()->selectAll();
            }
        }
        emit command(currentText());
        clearEditText();
        historyPosition = count();
        return;
    }
    // The combo box would step from its current item, which is not the line being edited.
    case Qt::Key_Up:
        if (count() > 0) {
            showHistoryLine(historyPosition - 1);
        }
        return;
    case Qt::Key_Down:
        showHistoryLine(historyPosition + 1);
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}
