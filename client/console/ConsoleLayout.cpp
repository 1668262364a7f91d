#include "console/ConsoleLayout.h"

#include "console/ConsoleImageHandler.h"
#include "console/ConsolePainter.h"
#include "console/LayoutCache.h"
#include "console/LongParagraphs.h"
#include "console/ParagraphMeasurer.h"
#include "console/TableCopies.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <limits>

namespace {

// After a new font or width: paragraphs measured at once at the end of the document, and the
// time one slice of the others may take before the event loop runs again.
constexpr int viewParagraphs = 300;
// The view is measured in steps of this many paragraphs until they fill it.
constexpr int viewStep = 32;
constexpr qint64 sliceNanos = 8'000'000;
constexpr qint64 nanosPerMilli = 1'000'000;

} // namespace

ConsoleLayout::ConsoleLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document), tableCopies(document),
      measurer(*this, setup, longParagraphs, tableCopies), layoutCache(*this, setup, measurer)
{
    sliceTimer.setSingleShot(true);
    sliceTimer.setInterval(0);
    connect(&sliceTimer, &QTimer::timeout, this, &ConsoleLayout::measureNextSlice);
    registerHandler(QTextFormat::ImageObject, new ConsoleImageHandler(this));
}

ConsoleLayout::~ConsoleLayout() = default;

const TableCopies::Copy& ConsoleLayout::frameCopy(QTextFrame* frame) const
{
    return tableCopies.of(frame, setup.font, setup.pageWidth < 0 ? -1 : setup.contentWidth());
}

void ConsoleLayout::measureAll()
{
    layoutCache.forgetFrom(0);
    longParagraphs.clear();
    tableCopies.clear();
    measurer.setWidest(0);
    sliceTimer.stop();
    QTextBlock block = document()->begin();
    index.rebuild(document()->blockCount(), [&](int number) {
        const Measured measured = measurer.measure(block, number);
        block = block.next();
        return measured;
    });
}

// A new font or width: the paragraphs in view, and those at the end where the console follows
// new text, are measured at once; the others keep a guess and are measured in slices from the
// event loop. Only the width changed: a paragraph that fits on one line keeps its height.
void ConsoleLayout::relayout(bool widthOnly, qreal heightRatio)
{
    layoutCache.forgetFrom(0);
    longParagraphs.clear();
    tableCopies.clear();
    const int count = index.count();
    if (widthOnly) {
        measurer.setWidest(index.staleUnlessNarrowerThan(setup.contentWidth()));
    } else {
        measurer.setWidest(0);
        // Measuring the paragraphs later then leaves no rounding behind.
        index.scaleAll(heightRatio, ParagraphMeasurer::gridPerPixel);
    }
    const int endFirst = std::max(0, count - viewParagraphs);
    measureView();
    measureStale(endFirst, count, sliceNanos, false);
    if (index.staleFrom(0)) {
        sliceTimer.start();
    }
}

// From the top of the view down until the paragraphs measured fill it: a wider window or a
// smaller font brings more of them into view than were drawn, and those not yet measured would
// show at their old heights, a blank line after each line that wrapped.
void ConsoleLayout::measureView()
{
    const int count = index.count();
    const int first = std::clamp(viewTop >= 0 ? viewTop : drawnFirst, 0, count);
    const qreal height = viewTop >= 0 ? viewHeight : drawnHeight;
    if (first >= count) {
        return;
    }
    const double top = index.top(first);
    int end = first;
    do {
        const int next = std::min(count, end + viewStep);
        measureStale(end, next, sliceNanos, false);
        end = next;
    } while (end < count && index.bottom(end - 1) - top < height);
}

// Measures the stale paragraphs first … end - 1 with the current setup; returns where it
// stopped. Past the budget, a long paragraph is left measured in part, and with `inTime` the
// others wait for the next slice too.
int ConsoleLayout::measureStale(int first, int end, qint64 budgetNanos, bool inTime)
{
    QElapsedTimer timer;
    timer.start();
    const QDeadlineTimer deadline(budgetNanos / nanosPerMilli);
    QTextBlock block;
    int blockNumber = -1;
    using Then = ParagraphIndex::Then;
    return index.remeasure(first, end, [&](int number, Measured* measured) {
        block = block.isValid() && blockNumber == number - 1
                    ? block.next()
                    : document()->findBlockByNumber(number);
        blockNumber = number;
        if (!block.isValid()) {
            return Then::StopBeforeThis;
        }
        // A long paragraph measured in part before goes on from its last known line.
        *measured = measurer.measure(block, number, std::numeric_limits<int>::max(), deadline);
        if (inTime && !measured->complete) {
            return Then::RetryThis;
        }
        if (inTime && timer.nsecsElapsed() > budgetNanos) {
            return Then::StopAfterThis;
        }
        return Then::GoOn;
    });
}

void ConsoleLayout::measureNextSlice()
{
    const QSizeF sizeBefore = documentSize();
    const int first = index.nextStale();
    if (first >= index.count()) {
        return;
    }
    const int next = measureStale(first, index.count(), sliceNanos, true);
    index.continueAt(next);
    // Before telling: whoever hears of the change learns whether more are to come.
    if (index.staleFrom(next)) {
        sliceTimer.start();
    }
    const QSizeF size = documentSize();
    if (size != sizeBefore) {
        emit documentSizeChanged(size);
    }
    emit update(QRectF(0, 0, LayoutSetup::unlimitedWidth, LayoutSetup::unlimitedWidth));
}

bool ConsoleLayout::settled() const
{
    return !sliceTimer.isActive();
}

// Paragraphs first … last are new or changed; those after them are as they were.
void ConsoleLayout::measureRange(const QTextBlock& first, const QTextBlock& last, int unchangedUpTo)
{
    const int previousBlockCount = index.count();
    const int firstBlock = first.blockNumber();
    const int lastBlock = last.blockNumber();
    const int added = document()->blockCount() - previousBlockCount;
    const int lastOld = std::clamp(lastBlock - added, firstBlock - 1, previousBlockCount - 1);
    // Appending to a long paragraph leaves the runs of lines above its last two lines as they
    // are.
    const LongParagraph* appendedTo = longParagraphs.find(firstBlock);
    layoutCache.forgetFrom(firstBlock, appendedTo && unchangedUpTo >= appendedTo->starts.back()
                                           ? std::max(0, int(appendedTo->starts.size()) - 2) /
                                                 LongParagraphs::linesPerRun
                                           : 0);
    longParagraphs.renumber(firstBlock, lastOld, added);

    std::vector<Measured> fresh;
    const QDeadlineTimer deadline(sliceNanos / nanosPerMilli);
    QTextBlock block = first;
    // Positions follow from the lengths: asking each paragraph for its own searches the document.
    int position = first.position();
    for (int number = firstBlock; number <= lastBlock && block.isValid();
         ++number, position += block.length(), block = block.next()) {
        const InsertedText::Paragraph* known =
            inserted ? inserted->paragraph(position, block.length() - 1) : nullptr;
        fresh.push_back(measurer.measure(block, number, number == firstBlock ? unchangedUpTo : 0,
                                         deadline, known));
    }
    if (index.splice(firstBlock, lastOld, fresh)) {
        sliceTimer.start();
    }
}

void ConsoleLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    const QSizeF sizeBefore = documentSize();
    const LayoutSetup now = LayoutSetup::of(document());
    tableCopies.changed(from, charsAdded);
    const int count = document()->blockCount();
    int firstChanged = 0;
    const bool sameParagraphs = index.count() == count;
    if (!now.sameApartFromWidth(setup) && setup.valid && sameParagraphs &&
        now.frame == setup.frame && (now.pageWidth < 0) == (setup.pageWidth < 0)) {
        // Zoomed: until they are measured, paragraphs grow as a line of game text does.
        const qreal ratio = measurer.oneLineHeight(now.font) / measurer.oneLineHeight(setup.font);
        setup = now;
        measurer.forgetFormats();
        relayout(false, ratio);
    } else if (!now.sameApartFromWidth(setup) ||
               (!sameParagraphs && now.pageWidth != setup.pageWidth)) {
        setup = now;
        measurer.forgetFormats();
        measureAll();
    } else if (now.pageWidth != setup.pageWidth) {
        setup = now;
        relayout(true, 1);
    } else {
        QTextBlock first = document()->findBlock(from);
        if (!first.isValid()) {
            first = document()->firstBlock();
        }
        QTextBlock last = document()->findBlock(from + charsAdded);
        if (!last.isValid()) {
            last = document()->lastBlock();
        }
        // The paragraph after the change may now follow a different margin.
        if (last.next().isValid()) {
            last = last.next();
        }
        int unchangedUpTo = from - first.position();
        // Appending text that resets the colours also formats the separator before the
        // paragraph, so the document reports one change from that separator to the
        // paragraph's old end, plus what was appended. The text in between is as it was: a
        // long paragraph keeps its measured lines and is measured on from its old end.
        const QTextBlock marked = first.next();
        const LongParagraph* known = marked.isValid() && from == marked.position() - 1
                                         ? longParagraphs.find(marked.blockNumber())
                                         : nullptr;
        if (known && marked.position() + known->length == from + charsRemoved) {
            first = marked;
            unchangedUpTo = known->length;
        }
        firstChanged = first.blockNumber();
        measureRange(first, last, unchangedUpTo);
    }
    if (index.count() != count) {
        measureAll();
        firstChanged = 0;
    }
    const QSizeF size = documentSize();
    if (size != sizeBefore) {
        emit documentSizeChanged(size);
    }
    emit update(QRectF(0, setup.frame.top() + index.top(firstChanged), LayoutSetup::unlimitedWidth,
                       LayoutSetup::unlimitedWidth));
}

QPointF ConsoleLayout::textOrigin(const QTextBlock& block) const
{
    return QPointF(0, setup.frame.top() + index.top(block.blockNumber()) +
                          ParagraphMeasurer::gapBefore(block));
}

QSizeF ConsoleLayout::documentSize() const
{
    const qreal textHeight = index.height();
    const qreal usedWidth = setup.frame.left() + measurer.widest() + setup.frame.right();
    const qreal width = setup.pageWidth < 0 ? usedWidth : qMax(setup.pageWidth, usedWidth);
    return QSizeF(width, setup.frame.top() + textHeight + setup.frame.bottom());
}

int ConsoleLayout::pageCount() const
{
    return 1;
}

QRectF ConsoleLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid() || block.document() != document() ||
        block.blockNumber() >= index.count()) {
        return QRectF();
    }
    if (QTextFrame* frame = tableCopies.copying() ? nullptr : tableCopies.holding(block)) {
        const TableCopies::Copy& copy = frameCopy(frame);
        const QTextBlock copied = copy.document->findBlock(block.position() - copy.offset);
        const QRectF bounds = copy.document->documentLayout()->blockBoundingRect(copied).translated(
            frameCopyOrigin(frame, copy));
        if (!tableCopies.copying()) {
            layoutCache.layOutOwnLines(block, copied);
        }
        return bounds;
    }
    if (!tableCopies.copying()) {
        layoutCache.layOutOwnLines(block);
    }
    const QPointF origin = textOrigin(block);
    const qreal bottom = setup.frame.top() + index.bottom(block.blockNumber());
    const qreal width = setup.pageWidth < 0 ? measurer.widest() : setup.contentWidth();
    return QRectF(setup.frame.left(), origin.y(), width, bottom - origin.y());
}

QRectF ConsoleLayout::frameBoundingRect(QTextFrame* frame) const
{
    if (frame == document()->rootFrame()) {
        return QRectF(QPointF(0, 0), documentSize());
    }
    QTextFrame* top = frame;
    while (top->parentFrame() && top->parentFrame() != document()->rootFrame()) {
        top = top->parentFrame();
    }
    const TableCopies::Copy& copy = frameCopy(top);
    const QTextFrame* copied = copy.document->rootFrame()->childFrames().value(0);
    if (top != frame || !copied) {
        return QRectF();
    }
    return copy.document->documentLayout()
        ->frameBoundingRect(const_cast<QTextFrame*>(copied))
        .translated(frameCopyOrigin(frame, copy));
}

// Where the frame's own document lies in this one.
QPointF ConsoleLayout::frameCopyOrigin(QTextFrame* frame, const TableCopies::Copy& copy) const
{
    const QTextBlock first = document()->findBlock(frame->firstPosition());
    return QPointF(setup.frame.left(),
                   setup.frame.top() + index.top(first.blockNumber()) - copy.top);
}

int ConsoleLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    return hitAt(point, accuracy).position;
}

// Found from the paragraph index and the one layout under the point, whatever the length of
// the history above it.
ConsoleLayout::Hit ConsoleLayout::hitAt(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    if (index.empty()) {
        return {};
    }
    const bool exact = accuracy == Qt::ExactHit;
    const qreal y = point.y() - setup.frame.top();
    if (y < 0 || y >= index.height()) {
        if (exact) {
            return {};
        }
        return {y < 0 ? 0 : document()->characterCount() - 1};
    }
    const QTextBlock block = document()->findBlockByNumber(index.paragraphAt(y));
    if (!block.isValid()) {
        return {};
    }
    if (QTextFrame* frame = tableCopies.holding(block)) {
        const TableCopies::Copy& copy = frameCopy(frame);
        const int hit = copy.document->documentLayout()->hitTest(
            point - frameCopyOrigin(frame, copy), accuracy);
        if (hit < 0) {
            return {hit};
        }
        return {std::clamp(hit + copy.offset, frame->firstPosition(), frame->lastPosition())};
    }
    const QPointF local = point - textOrigin(block);
    const LongParagraph* known = longParagraphs.find(block.blockNumber());
    if (!known) {
        const QTextLayout* layout = layoutCache.paragraphLayout(block);
        const int hit = ConsolePainter::hitInLayout(*layout, local, accuracy);
        return hit < 0 ? Hit{hit} : Hit{block.position() + hit, layout, block.position()};
    }
    const LongParagraph& paragraph = *known;
    const int run = LongParagraphs::lineAt(paragraph, local.y()) / LongParagraphs::linesPerRun;
    const int firstLine = run * LongParagraphs::linesPerRun;
    const LayoutCache::Run& laidOut = layoutCache.runLayout(block, paragraph, run);
    const int hit = ConsolePainter::hitInLayout(
        *laidOut.layout, local - QPointF(0, paragraph.tops[firstLine]), accuracy);
    const int layoutStart = block.position() + laidOut.textStart;
    return hit < 0 ? Hit{hit} : Hit{layoutStart + hit, laidOut.layout, layoutStart};
}

QString ConsoleLayout::linkAt(const QPointF& point) const
{
    const Hit hit = hitAt(point, Qt::ExactHit);
    if (hit.position < 0) {
        return QString();
    }
    // A layout of the console's own carries the formats of its text.
    if (hit.layout) {
        const int offset = hit.position - hit.layoutStart;
        const QVector<QTextLayout::FormatRange> formats = hit.layout->formats();
        for (const QTextLayout::FormatRange& range : formats) {
            if (range.start <= offset && offset < range.start + range.length) {
                return range.format.anchorHref();
            }
        }
    }
    const QTextBlock block = document()->findBlock(hit.position);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(hit.position)) {
            return fragment.charFormat().anchorHref();
        }
    }
    return QString();
}

void ConsoleLayout::draw(QPainter* painter, const PaintContext& context)
{
    if (index.empty()) {
        return;
    }
    const QRectF& clip = context.clip;
    const int first = clip.isValid() ? index.paragraphAt(clip.top() - setup.frame.top()) : 0;
    const int last =
        clip.isValid() ? index.paragraphAt(clip.bottom() - setup.frame.top()) : index.count() - 1;
    drawnFirst = first;
    drawnHeight = clip.isValid() ? clip.height() : 0;
    const QVariant cursorWidth = property("cursorWidth");
    const ConsolePainter drawing(painter, context, cursorWidth.isValid() ? cursorWidth.toInt() : 1);
    QTextBlock block = document()->findBlockByNumber(first);
    for (int number = first; number <= last && block.isValid(); ++number, block = block.next()) {
        if (QTextFrame* frame = tableCopies.holding(block)) {
            if (block.position() == frame->firstPosition()) {
                const TableCopies::Copy& copy = frameCopy(frame);
                drawing.drawDocument(copy.document->documentLayout(), frameCopyOrigin(frame, copy));
            }
        } else if (block.isVisible()) {
            drawBlock(drawing, block, context.clip);
        }
    }
}

void ConsoleLayout::drawBlock(const ConsolePainter& drawing, const QTextBlock& block,
                              const QRectF& clip) const
{
    const QPointF origin = textOrigin(block);
    // Without a page width a background reaches to the widest line.
    const qreal backgroundRight = setup.pageWidth < 0 ? setup.frame.left() + measurer.widest() : -1;
    const LongParagraph* known = longParagraphs.find(block.blockNumber());
    if (!known) {
        drawing.drawLayout(block, *layoutCache.paragraphLayout(block), origin, 0, backgroundRight);
        return;
    }
    // Only the runs of lines in the clip.
    const LongParagraph& paragraph = *known;
    const int firstLine =
        clip.isValid() ? LongParagraphs::lineAt(paragraph, clip.top() - origin.y()) : 0;
    const int lastLine = clip.isValid()
                             ? LongParagraphs::lineAt(paragraph, clip.bottom() - origin.y())
                             : int(paragraph.starts.size()) - 1;
    for (int run = firstLine / LongParagraphs::linesPerRun;
         run <= lastLine / LongParagraphs::linesPerRun; ++run) {
        const int line = run * LongParagraphs::linesPerRun;
        const LayoutCache::Run& laidOut = layoutCache.runLayout(block, paragraph, run);
        drawing.drawLayout(block, *laidOut.layout, origin + QPointF(0, paragraph.tops[line]),
                           laidOut.textStart, backgroundRight, laidOut.firstLine);
    }
}

// Where text lies

ConsoleLayout::LineHolding ConsoleLayout::lineHolding(int position) const
{
    LineHolding holding;
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || block.blockNumber() >= index.count()) {
        return holding;
    }
    const int inBlock = position - block.position();
    if (QTextFrame* frame = tableCopies.holding(block)) {
        const TableCopies::Copy& copy = frameCopy(frame);
        const QTextBlock copied = copy.document->findBlock(position - copy.offset);
        const QRectF bounds = copy.document->documentLayout()->blockBoundingRect(copied);
        holding.line = copied.layout()->lineForTextPosition(inBlock);
        holding.origin = bounds.topLeft() + frameCopyOrigin(frame, copy);
        holding.textStart = block.position();
        return holding;
    }
    const LongParagraph* known = longParagraphs.find(block.blockNumber());
    if (!known) {
        holding.line = layoutCache.paragraphLayout(block)->lineForTextPosition(inBlock);
        holding.origin = textOrigin(block);
        holding.textStart = block.position();
        return holding;
    }
    const LongParagraph& paragraph = *known;
    const auto after = std::upper_bound(paragraph.starts.begin(), paragraph.starts.end(), inBlock);
    const int line = int(std::max<std::ptrdiff_t>(after - paragraph.starts.begin() - 1, 0));
    const int firstLine = line / LongParagraphs::linesPerRun * LongParagraphs::linesPerRun;
    const LayoutCache::Run& laidOut =
        layoutCache.runLayout(block, paragraph, line / LongParagraphs::linesPerRun);
    holding.line = laidOut.layout->lineForTextPosition(inBlock - laidOut.textStart);
    holding.origin = textOrigin(block) + QPointF(0, paragraph.tops[firstLine]);
    holding.textStart = block.position() + laidOut.textStart;
    return holding;
}

ConsoleLayout::LineSpan ConsoleLayout::lineSpanAt(int position) const
{
    const LineHolding holding = lineHolding(position);
    if (!holding.line.isValid()) {
        const QTextBlock block = document()->findBlock(position);
        return block.isValid() ? LineSpan{block.position(), block.position() + block.length() - 1}
                               : LineSpan{position, position};
    }
    const int start = holding.textStart + holding.line.textStart();
    int end = start + holding.line.textLength();
    // As the toolkit's text cursor ends a line: a line that wraps ends before the blank it
    // wraps at, and no line holds the paragraph's end.
    const QTextBlock block = document()->findBlock(position);
    const int blockEnd = block.position() + block.length() - 1;
    if (end < blockEnd && end > start && document()->characterAt(end - 1).isSpace()) {
        --end;
    }
    return {start, std::min(end, blockEnd)};
}

QRectF ConsoleLayout::characterRect(int position) const
{
    const LineHolding holding = lineHolding(position);
    if (!holding.line.isValid() || position < 0 || position >= document()->characterCount() - 1) {
        return QRectF();
    }
    const QTextLine& line = holding.line;
    const qreal left = line.cursorToX(position - holding.textStart);
    // Inside an edit block a move lays nothing out.
    QTextCursor at(document());
    at.beginEditBlock();
    at.setPosition(position + 1);
    at.endEditBlock();
    // Measured as the toolkit's own text widgets measure it, so both agree box for box.
    const QFontMetrics metrics(at.charFormat().font());
    const int height = metrics.height();
    const qreal top = line.y() + line.ascent() + metrics.descent() - height;
    return QRectF(QPointF(left, top) + holding.origin,
                  QSizeF(metrics.horizontalAdvance(document()->characterAt(position)), height));
}
