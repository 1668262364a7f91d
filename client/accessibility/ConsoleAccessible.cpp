/*
 * Answers assistive technology's questions about the console's text in document positions, where
 * the separator between two paragraphs counts as one character. Unit queries go through spanAt,
 * which turns an offset into a half-open range, and text() then copies that range out; the queries
 * for the unit before and after step from the edge of the current range and ask again. Lines and
 * character boxes come from ConsoleLayout in document coordinates, and viewportOffset converts
 * between those and the screen. Nothing here changes the text: only the text cursor and the scroll
 * bar can be moved.
 */
#include "accessibility/ConsoleAccessible.h"

#include "console/ConsoleLayout.h"
#include "console/QTextConsole.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A cursor at a position, moved inside an edit block: a plain move would ask the layout for
// the lines of the whole paragraph.
QTextCursor cursorAt(QTextDocument* document, int position, int anchor = -1)
{
    // With an anchor the cursor selects from anchor to position; the default of -1 leaves it
    // without a selection.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0) {
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    }
    cursor.endEditBlock();
    return cursor;
}

} // namespace

ConsoleAccessible::ConsoleAccessible(QTextBrowser* console)
    : QAccessibleWidget(console, QAccessible::EditableText)
{
}

QAccessibleInterface* ConsoleAccessible::factory(const QString&, QObject* object)
{
    // The console has no meta-object of its own: it is asked for as a QTextBrowser.
    if (auto* console = dynamic_cast<QTextConsole*>(object)) {
        // Returning null for other objects lets Qt go on to the other installed factories.
        return new ConsoleAccessible(console);
    }
    return nullptr;
}

void* ConsoleAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is the second base class, so its address differs from that of this
    // object; the cast must happen before the pointer becomes void*.
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ConsoleAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The role given to the base class is EditableText, so this flag is what tells a reader that
    // the text cannot be typed into.
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QTextBrowser* ConsoleAccessible::console() const
{
    return static_cast<QTextBrowser*>(widget());
}

ConsoleLayout* ConsoleAccessible::layout() const
{
    return qobject_cast<ConsoleLayout*>(console()->document()->documentLayout());
}

// Screen position of the document's origin.
QPoint ConsoleAccessible::viewportOffset() const
{
    // Scrolling down moves the origin up. With the viewport at (100, 200) and the vertical bar at
    // 500 the origin is (100, -300), so a box at document y 520 appears at screen y 220.
    const QTextBrowser* browser = console();
    return browser->viewport()->mapToGlobal(QPoint(0, 0)) -
           QPoint(browser->horizontalScrollBar()->value(), browser->verticalScrollBar()->value());
}

void ConsoleAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int ConsoleAccessible::selectionCount() const
{
    // Stays 0 whatever the text cursor has selected, in keeping with the empty range above and the
    // setters below that do nothing.
    return 0;
}

// Console text is not selected.
void ConsoleAccessible::addSelection(int, int) {}
void ConsoleAccessible::removeSelection(int) {}
void ConsoleAccessible::setSelection(int, int, int) {}

int ConsoleAccessible::cursorPosition() const
{
    return console()->textCursor().position();
}

void ConsoleAccessible::setCursorPosition(int position)
{
    // The upper limit is the count itself, not the last character, because a caret may stand
    // behind the text.
    console()->setTextCursor(
        cursorAt(console()->document(), std::clamp(position, 0, characterCount())));
}

QString ConsoleAccessible::text(int startOffset, int endOffset) const
{
    // A negative end means the end of the text, and an end before the start gives an empty string.
    // The start is clamped first because it is the lower limit for the end.
    const int count = characterCount();
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = endOffset < 0 ? count : std::clamp(endOffset, startOffset, count);
    QString text = cursorAt(console()->document(), endOffset, startOffset).selectedText();
    // selectedText() marks paragraph and line breaks with Unicode separators; each is swapped for
    // one newline, so lengths still match the offsets.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

int ConsoleAccessible::characterCount() const
{
    // Qt counts the separator that closes the last paragraph too. Without it an empty document has
    // 0 characters, which spanAt and attributes rely on.
    return console()->document()->characterCount() - 1;
}

// Finds the word or sentence around an offset within its own paragraph. In a paragraph at 100
// holding "go north", offset 104 is 4 in the block; the word boundaries around it are 3 and 8, so
// the span is 103 to 108.
ConsoleAccessible::Span ConsoleAccessible::boundarySpan(int offset, int boundaryType) const
{
    const QTextBlock block = console()->document()->findBlock(offset);
    const QString text = block.text();
    const int inBlock = offset - block.position();
    // The offset is on the paragraph's separator, which forms a unit of its own.
    if (inBlock >= text.size()) {
        return {offset, offset + 1};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::BoundaryType(boundaryType), text);
    finder.setPosition(inBlock);
    const int start = finder.isAtBoundary() ? inBlock : finder.toPreviousBoundary();
    // toPreviousBoundary() may have moved the finder, so it is put back before looking forward.
    finder.setPosition(inBlock);
    const int end = finder.toNextBoundary();
    // The finder gives -1 when there is no boundary on that side; the paragraph's edge takes its
    // place.
    return {block.position() + std::max(start, 0),
            block.position() + (end < 0 ? int(text.size()) : end)};
}

ConsoleAccessible::Span ConsoleAccessible::spanAt(int offset,
                                                  QAccessible::TextBoundaryType boundaryType) const
{
    const int count = characterCount();
    if (count == 0) {
        return {0, 0};
    }
    // The offset just past the text is a valid caret position but has no character, so it is
    // answered with the unit of the last one.
    offset = std::clamp(offset, 0, count - 1);
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        return {offset, offset + 1};
    case QAccessible::WordBoundary:
        return boundarySpan(offset, QTextBoundaryFinder::Word);
    case QAccessible::SentenceBoundary:
        return boundarySpan(offset, QTextBoundaryFinder::Sentence);
    case QAccessible::LineBoundary: {
        // Only the layout knows where a paragraph wraps, so lines are asked of it rather than of
        // the block.
        const ConsoleLayout::LineSpan line = layout()->lineSpanAt(offset);
        return {line.start, line.end};
    }
    case QAccessible::ParagraphBoundary: {
        const QTextBlock block = console()->document()->findBlock(offset);
        // A block's length includes its separator, which for the last paragraph is not part of the
        // count; the limit keeps the span inside the text.
        return {block.position(), std::min(block.position() + block.length(), count)};
    }
    case QAccessible::NoBoundary:
        break;
    }
    // Without a boundary type the unit is the whole text.
    return {0, count};
}

QString ConsoleAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const
{
    const Span span = spanAt(offset, boundaryType);
    *startOffset = span.start;
    *endOffset = span.end;
    return text(span.start, span.end);
}

QString ConsoleAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const
{
    const Span at = spanAt(offset, boundaryType);
    // An offset pair of -1 with an empty string says that there is no earlier unit; the whole text
    // never has one.
    if (at.start <= 0 || boundaryType == QAccessible::NoBoundary) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    // The character just before this unit belongs to the previous one. In "go north" with words,
    // offset 4 has the span 3 to 8, so offset 2 is asked next and gives the space, a unit of its
    // own.
    return textAtOffset(at.start - 1, boundaryType, startOffset, endOffset);
}

QString ConsoleAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const
{
    const Span at = spanAt(offset, boundaryType);
    // The span's end is exclusive, so an end equal to the count leaves no character for a next
    // unit.
    if (at.end >= characterCount() || boundaryType == QAccessible::NoBoundary) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return textAtOffset(at.end, boundaryType, startOffset, endOffset);
}

QRect ConsoleAccessible::characterRect(int offset) const
{
    const QRectF box = layout()->characterRect(offset);
    // An empty box has no place on the screen, so no offset is added to it.
    if (box.isEmpty()) {
        return QRect();
    }
    const QPoint origin = viewportOffset();
    return QRect(int(box.x()) + origin.x(), int(box.y()) + origin.y(), int(box.width()),
                 int(box.height()));
}

int ConsoleAccessible::offsetAtPoint(const QPoint& point) const
{
    // The inverse of characterRect: the screen point is taken back to document coordinates before
    // the layout is asked.
    return layout()->hitTest(QPointF(point - viewportOffset()), Qt::ExactHit);
}

void ConsoleAccessible::scrollToSubstring(int startIndex, int)
{
    // Only the start index counts; the end of the substring is not looked at.
    const QRectF box = layout()->characterRect(startIndex);
    if (box.isEmpty()) {
        return;
    }
    QScrollBar* bar = console()->verticalScrollBar();
    const int height = console()->viewport()->height();
    // A box wholly in view moves nothing; otherwise its top goes to the top of the viewport. With
    // the bar at 500 and a height of 300, a box from 790 to 805 passes 800, so the bar is set to
    // 790, or to its maximum if that is less.
    if (box.top() < bar->value() || box.bottom() > bar->value() + height) {
        bar->setValue(int(box.top()));
    }
}

namespace {

QString rgb(const QColor& color)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

// As Qt's own text widgets describe a run, in the names the accessibility bridges translate.
QString describedFormat(const QTextCharFormat& format)
{
    // Weight and slant are stated for every run, while underline and colours appear only where the
    // format sets them.
    QString text = format.fontWeight() >= QFont::Bold ? QStringLiteral("font-weight:bold;")
                                                      : QStringLiteral("font-weight:normal;");
    text += format.fontItalic() ? QStringLiteral("font-style:italic;")
                                : QStringLiteral("font-style:normal;");
    if (format.fontUnderline()) {
        text += QStringLiteral("text-underline-style:solid;");
    }
    // NoBrush means the run sets no colour of its own, so none is reported.
    if (format.foreground().style() != Qt::NoBrush) {
        text += QStringLiteral("color:%1;").arg(rgb(format.foreground().color()));
    }
    if (format.background().style() != Qt::NoBrush) {
        text += QStringLiteral("background-color:%1;").arg(rgb(format.background().color()));
    }
    return text;
}

} // namespace

// The run of one format around the offset; a paragraph's end is a run of its own. The offset
// just past the text belongs to the last run.
QString ConsoleAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const int count = characterCount();
    if (count == 0) {
        *startOffset = *endOffset = 0;
        return QString();
    }
    offset = std::clamp(offset, 0, count - 1);
    const QTextBlock block = console()->document()->findBlock(offset);
    // Fragments come in text order, so the first one that ends behind the offset is the one
    // holding it.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (offset < fragment.position() + fragment.length()) {
            *startOffset = fragment.position();
            *endOffset = fragment.position() + fragment.length();
            return describedFormat(fragment.charFormat());
        }
    }
    *startOffset = offset;
    *endOffset = offset + 1;
    // No fragment holds the separator, so the loop runs out there. A paragraph at 10 with five
    // characters answers offset 15 with the span 15 to 16 and the block's own character format.
    return describedFormat(block.charFormat());
}
