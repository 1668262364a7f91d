#pragma once

#include <QObject>
#include <QString>
#include <QTextCursor>

class QKeyEvent;
class QTextBrowser;
class QWidget;

// Reading the console from the keyboard, on demand: the console takes the focus and shows a
// caret that the arrow keys move by line, Ctrl+arrows by word, Left/Right by character, Home
// and End to the ends of the line, Ctrl+Home and Ctrl+End to the ends of the text. New text
// never moves the caret. Escape, or typing a character, gives the focus back to the command
// box, with that character. Outside reading mode the console neither takes the focus nor
// shows a caret.
class ReadingMode : public QObject
{
    Q_OBJECT

public:
    ReadingMode(QTextBrowser* console, QWidget* commandBox);

    bool isActive() const { return active; }
    // The caret starts on the newest line that holds text.
    void enter();
    // Gives the focus back to the command box.
    void leave();

signals:
    // The text the caret moved onto or over: a line, a word or a character.
    void caretMoved(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Unit
    {
        Character,
        Word,
        Line,
    };

    bool handleKey(QKeyEvent* event);
    void moveCaret(QTextCursor::MoveOperation move, Unit spoken);
    void placeCaret(const QTextCursor& cursor);
    void keepCaret();
    void stop();
    QString textAtCaret(Unit unit) const;

    QTextBrowser* console;
    QWidget* commandBox;
    bool active = false;
    int caret = 0;
    int cursorWidthOutside = 0;
    Qt::TextInteractionFlags flagsOutside;
    Qt::FocusPolicy focusOutside = Qt::NoFocus;
};
