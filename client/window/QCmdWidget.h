#pragma once

#include <QComboBox>

class QKeyEvent;

// The command box: an editable combo box whose items are the session's command history.
// Keypad keys never reach its line edit; they are handed to the window for walking. The window's
// other keys travel on to it.
class QCmdWidget : public QComboBox
{
    Q_OBJECT

public:
    explicit QCmdWidget(QWidget* parent = nullptr);

    // While the server echoes (a password prompt), typed text is masked and entered lines are
    // kept out of the history.
    void setSecretInput(bool secret);
    bool isSecretInput() const { return secretInput; }
    // Shows history line `index` for editing; the count (or any index past the newest) shows
    // the empty line after the newest, as in a shell.
    void showHistoryLine(int index);
    // The same with the keyboard focus in the box, as the history keys want it.
    void focusHistoryLine(int index);

signals:
    void command(QString cmd);
    void numPadKeyEvent(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool secretInput = false;
    // The history line shown; count() while the line after the newest is edited.
    int historyPosition = 0;
};
