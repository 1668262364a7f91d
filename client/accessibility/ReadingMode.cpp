/*
 * Lends the console a keyboard caret for a while and takes it back without a trace. enter() saves
 * the widget's cursor width, interaction flags and focus policy and sets its own; stop() restores
 * them, whether reached through leave() or through a loss of focus. In between, the event filter
 * sees the console's keys first and turns them into caret moves or hands a typed character to the
 * command box. The position in caret is the reference that keepCaret returns to after each change
 * of the document.
 */
#include "accessibility/ReadingMode.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// Wide enough to be found by eye, or by a magnifier.
constexpr int caretWidth = 2;

} // namespace

ReadingMode::ReadingMode(QTextBrowser* console, QWidget* commandBox)
    : QObject(console), console(console), commandBox(commandBox)
{
    console->installEventFilter(this);
    connect(console->document(), &QTextDocument::contentsChanged, this, &ReadingMode::keepCaret);
}

void ReadingMode::enter()
{
    // Entering again only moves the caret to the end. Saving a second time would store reading
    // mode's own settings as the ones to restore.
    if (!active) {
        active = true;
        cursorWidthOutside = console->cursorWidth();
        flagsOutside = console->textInteractionFlags();
        focusOutside = console->focusPolicy();
        console->setCursorWidth(caretWidth);
        // Only so the caret is drawn: every key is handled here first.
        console->setTextInteractionFlags(flagsOutside | Qt::TextSelectableByKeyboard);
        console->setFocusPolicy(Qt::StrongFocus);
    }
    QTextBlock block = console->document()->lastBlock();
    // Blank paragraphs at the end are skipped; if all of them are blank the search stops at the
    // first.
    while (block.isValid() && block.text().trimmed().isEmpty() && block.previous().isValid()) {
        block = block.previous();
    }
    // Focus first, then the caret: a screen reader names the console, then reads the line the
    // caret is on. A caret already in its place is announced all the same.
    console->setFocus(Qt::OtherFocusReason);
    const int before = console->textCursor().position();
    placeCaret(QTextCursor(block));
    if (console->textCursor().position() == before && QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(console, before);
        QAccessible::updateAccessibility(&moved);
    }
    emit caretMoved(textAtCaret(Unit::Line));
}

void ReadingMode::leave()
{
    // Reading mode ends before the focus moves, so the FocusOut that follows finds it inactive and
    // passes through the filter untouched.
    stop();
    commandBox->setFocus(Qt::OtherFocusReason);
}

void ReadingMode::stop()
{
    if (!active) {
        return;
    }
    active = false;
    console->setCursorWidth(cursorWidthOutside);
    console->setTextInteractionFlags(flagsOutside);
    console->setFocusPolicy(focusOutside);
}

bool ReadingMode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != console || !active) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent*>(event));
    // A popup (such as a menu) takes the focus only for a while.
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            stop();
        }
        // Returning false lets the console handle its own loss of focus as well.
        return false;
    default:
        return false;
    }
}

bool ReadingMode::handleKey(QKeyEvent* event)
{
    // KeypadModifier stays in the mask, so an arrow key on the keypad counts as neither plain nor
    // control and moves no caret here.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                              Qt::MetaModifier | Qt::KeypadModifier);
    const bool control = modifiers == Qt::ControlModifier;
    const bool plain = modifiers == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        if (plain) {
            moveCaret(QTextCursor::Up, Unit::Line);
        }
        // A combination not handled here, such as Shift+Up, returns false and goes on to the
        // console.
        return plain;
    case Qt::Key_Down:
        if (plain) {
            moveCaret(QTextCursor::Down, Unit::Line);
        }
        return plain;
    case Qt::Key_Left:
        if (plain || control) {
            moveCaret(control ? QTextCursor::PreviousWord : QTextCursor::PreviousCharacter,
                      control ? Unit::Word : Unit::Character);
        }
        return plain || control;
    case Qt::Key_Right:
        if (plain || control) {
            moveCaret(control ? QTextCursor::NextWord : QTextCursor::NextCharacter,
                      control ? Unit::Word : Unit::Character);
        }
        return plain || control;
    case Qt::Key_Home:
        if (plain || control) {
            moveCaret(control ? QTextCursor::Start : QTextCursor::StartOfLine, Unit::Line);
        }
        return plain || control;
    case Qt::Key_End:
        if (plain || control) {
            moveCaret(control ? QTextCursor::End : QTextCursor::EndOfLine, Unit::Line);
        }
        return plain || control;
    case Qt::Key_Escape:
        if (plain) {
            leave();
        }
        return plain;
    default:
        break;
    }
    // A character typed goes to the command box, and so does a keypad key, which walks there.
    const QString text = event->text();
    // Shift is allowed, so a capital letter counts as typed. Enter carries a carriage return,
    // which is not printable, and is left to the console.
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typed) {
        return false;
    }
    // Leaving first puts the focus in the command box before the key arrives there. sendEvent
    // delivers at once, so the copy may live on the stack, and returning true keeps the console
    // from getting the key too.
    leave();
    QKeyEvent again(event->type(), event->key(), event->modifiers(), text, event->isAutoRepeat(),
                    ushort(event->count()));
    QCoreApplication::sendEvent(commandBox, &again);
    return true;
}

void ReadingMode::moveCaret(QTextCursor::MoveOperation move, Unit spoken)
{
    QTextCursor cursor = console->textCursor();
    cursor.clearSelection();
    // At either end of the text the move fails and the cursor stays; the text there is still
    // announced, so the key does not go unanswered.
    cursor.movePosition(move);
    placeCaret(cursor);
    emit caretMoved(textAtCaret(spoken));
}

void ReadingMode::placeCaret(const QTextCursor& cursor)
{
    // Records the intended position, which keepCaret compares with the real one.
    caret = cursor.position();
    console->setTextCursor(cursor);
    console->ensureCursorVisible();
}

// Text inserted at the caret would carry it along.
void ReadingMode::keepCaret()
{
    // With the caret at 500, the end of the text, 40 characters added there push the cursor to
    // 540; it is set back to 500. The view is not scrolled, unlike in placeCaret.
    if (!active || console->textCursor().position() == caret) {
        return;
    }
    QTextCursor cursor = console->textCursor();
    cursor.setPosition(caret);
    console->setTextCursor(cursor);
}

QString ReadingMode::textAtCaret(Unit unit) const
{
    // textCursor() returns a copy, so selecting with it leaves the console's caret alone.
    QTextCursor cursor = console->textCursor();
    switch (unit) {
    case Unit::Character:
        // At the very end of the text there is no next character, and the result is empty.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        break;
    case Unit::Word:
        cursor.select(QTextCursor::WordUnderCursor);
        break;
    case Unit::Line:
        cursor.movePosition(QTextCursor::StartOfLine);
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        break;
    }
    return cursor.selectedText();
}
