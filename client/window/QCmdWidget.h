#pragma once

#include <QComboBox>

class QKeyEvent;

// The command box: an editable combo box whose items are the session's command history.
// Keypad keys never reach its line edit; they are handed to the window for walking.
class QCmdWidget : public QComboBox
{
    Q_OBJECT

public:
    explicit QCmdWidget(QWidget* parent = nullptr);

    // While the server echoes (a password prompt), typed text is masked and entered lines are
    // kept out of the history.
    void setSecretInput(bool secret);
    bool isSecretInput() const { return secretInput; }

signals:
    void command(QString cmd);
    void numPadKeyEvent(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool secretInput = false;
};
