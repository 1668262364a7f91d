/*
 * Gives assistive technology masked views of line edits and editable combo boxes that hide their
 * text. Qt calls the factory when it needs an interface for an object, and the factory picks a
 * class by the current echo mode. Since Qt caches what it gets, echoModeChanged has to run after
 * each switch of the mode, or the old kind of interface stays in use. Reading goes through the
 * displayed text, while editing works on the real content.
 */
#include "accessibility/SecretTextAccessible.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

// A combo box that is not editable has no line edit and gives null.
QComboBox* secretBox(QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    return box && box->lineEdit() && SecretTextAccessible::isMasked(box->lineEdit()) ? box
                                                                                     : nullptr;
}

QLineEdit* secretEdit(QObject* object)
{
    auto* edit = qobject_cast<QLineEdit*>(object);
    return edit && SecretTextAccessible::isMasked(edit) ? edit : nullptr;
}

// Drops the interface made for the object, if one was made and is not of the kind it would be
// made now.
void forgetInterface(QObject* object)
{
    QAccessibleInterface* old = QAccessible::queryAccessibleInterface(object);
    if (!old) {
        return;
    }
    // Compares the kind needed now with the kind at hand. Going from Password to NoEcho is masked
    // both times, so the interface stays; going from Normal to Password replaces it.
    const bool secretNow = secretEdit(object) || secretBox(object);
    const bool secretBefore =
        dynamic_cast<SecretTextAccessible*>(old) || dynamic_cast<SecretBoxAccessible*>(old);
    if (secretNow != secretBefore) {
        // Removes it from Qt's cache, so the next query runs the factories again.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    }
}

} // namespace

SecretTextAccessible::SecretTextAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

bool SecretTextAccessible::isMasked(const QLineEdit* edit)
{
    return edit->echoMode() == QLineEdit::Password || edit->echoMode() == QLineEdit::NoEcho;
}

// Only the class itself, not each of the classes it derives from, makes the interface.
QAccessibleInterface* SecretTextAccessible::factory(const QString& className, QObject* object)
{
    if (className != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    // These helpers cast instead of comparing names, so classes derived from QLineEdit or
    // QComboBox are served too.
    if (QLineEdit* edit = secretEdit(object)) {
        return new SecretTextAccessible(edit);
    }
    if (QComboBox* box = secretBox(object)) {
        return new SecretBoxAccessible(box);
    }
    return nullptr;
}

void SecretTextAccessible::echoModeChanged(QLineEdit* edit)
{
    forgetInterface(edit);
    // The line edit of an editable combo box is the box's child, and the box's own interface
    // depends on the same echo mode.
    if (auto* box = qobject_cast<QComboBox*>(edit->parent())) {
        forgetInterface(box);
    }
    if (edit->hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focus(edit, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// The result is a void pointer, and with several base classes each base may lie at its own
// address. The cast to the exact interface adjusts the pointer; returning plain this would hand
// out a wrong one.
void* SecretTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    switch (type) {
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QAccessible::State SecretTextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.passwordEdit = true;
    state.editable = !lineEdit()->isReadOnly();
    state.readOnly = lineEdit()->isReadOnly();
    state.selectableText = true;
    return state;
}

QString SecretTextAccessible::text(QAccessible::Text t) const
{
    // A name taken from the text would be the text; the value is what the widget shows.
    if (t == QAccessible::Value) {
        return shown();
    }
    return QAccessibleWidget::text(t);
}

QLineEdit* SecretTextAccessible::lineEdit() const
{
    // The constructor takes only a QLineEdit, so the cast holds.
    return static_cast<QLineEdit*>(widget());
}

// The mask characters; nothing at all where the edit shows nothing.
QString SecretTextAccessible::shown() const
{
    return lineEdit()->displayText();
}

// A line edit has at most one selection, index 0. The end is exclusive: three characters selected
// from position 2 give 2 and 5. Other indexes give 0 and 0.
void SecretTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && lineEdit()->hasSelectedText()) {
        *startOffset = lineEdit()->selectionStart();
        *endOffset = *startOffset + lineEdit()->selectedText().size();
    }
}

int SecretTextAccessible::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

void SecretTextAccessible::addSelection(int startOffset, int endOffset)
{
    // There is room for one selection only, so adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void SecretTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        lineEdit()->deselect();
    }
}

void SecretTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        // Qt's line edit wants a length, not an end: offsets 2 and 5 become start 2, length 3.
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
    }
}

int SecretTextAccessible::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

void SecretTextAccessible::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

QString SecretTextAccessible::text(int startOffset, int endOffset) const
{
    const QString text = shown();
    // The start is clamped first because it is the lower bound for the end, and std::clamp needs
    // bounds in order. A negative end means up to the end of the text: of five characters, 3 and
    // -1 give the last two, while 4 and 2 give nothing.
    startOffset = std::clamp(startOffset, 0, int(text.size()));
    endOffset =
        endOffset < 0 ? int(text.size()) : std::clamp(endOffset, startOffset, int(text.size()));
    return text.mid(startOffset, endOffset - startOffset);
}

int SecretTextAccessible::characterCount() const
{
    return shown().size();
}

// Measured from the caret, the one place the widget tells: every mask character is as wide as
// the next.
QRect SecretTextAccessible::characterRect(int offset) const
{
    const QString text = shown();
    if (offset < 0 || offset >= text.size()) {
        return QRect();
    }
    const QFontMetrics metrics(lineEdit()->font());
    const QRect caret = lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretX = caret.center().x();
    // Shifts from the caret by the difference of two text widths. With characters 8 wide, the
    // caret at position 5 and x 100, offset 2 lies at 100 + 16 - 40 = 76.
    const int x = caretX + metrics.horizontalAdvance(text.left(offset)) -
                  metrics.horizontalAdvance(text.left(lineEdit()->cursorPosition()));
    const QRect box(x, caret.top(), metrics.horizontalAdvance(text.at(offset)), caret.height());
    // Accessibility rectangles are in screen coordinates, the caret's in the widget's.
    return QRect(lineEdit()->mapToGlobal(box.topLeft()), box.size());
}

int SecretTextAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inside = lineEdit()->mapFromGlobal(point);
    // A point outside the edit gives -1.
    return lineEdit()->rect().contains(inside) ? lineEdit()->cursorPositionAt(inside) : -1;
}

void SecretTextAccessible::scrollToSubstring(int startIndex, int)
{
    // The edit scrolls to keep its caret visible, so moving the caret does the scrolling.
    lineEdit()->setCursorPosition(startIndex);
}

// One run without attributes over the whole text: a password has no formats.
QString SecretTextAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void SecretTextAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void SecretTextAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void SecretTextAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // Edits the real content, since writing the mask characters back would replace what was typed.
    // Replacing 2 to 4 of "abcdef" with "X" gives "abXef" with the caret at 3. Deleting passes an
    // empty text, inserting an empty range.
    QString content = lineEdit()->text();
    startOffset = std::clamp(startOffset, 0, int(content.size()));
    endOffset = std::clamp(endOffset, startOffset, int(content.size()));
    content.replace(startOffset, endOffset - startOffset, text);
    lineEdit()->setText(content);
    // setText leaves the caret at the end, so it is put behind the new text.
    lineEdit()->setCursorPosition(startOffset + text.size());
}

SecretBoxAccessible::SecretBoxAccessible(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
}

QAccessible::State SecretBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.expandable = true;
    // Fixed, not read from the box, as the list is not offered here.
    state.collapsed = true;
    return state;
}

QString SecretBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value) {
        const QLineEdit* edit = static_cast<QComboBox*>(widget())->lineEdit();
        // The line edit is gone once the box is made not editable.
        return edit ? edit->displayText() : QString();
    }
    return QAccessibleWidget::text(t);
}
