#include "console/ConsoleLayout.h"

#include "console/AdvanceTable.h"
#include "console/ConsoleImageHandler.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QUrl>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

// About three screens of paragraphs on a large monitor; scrolling back within them lays
// nothing out again.
constexpr int cachedLayoutCount = 300;
// The widest line a layout accepts; stands for "no width limit".
constexpr qreal unlimitedWidth = 33554431.0;
constexpr qreal defaultDotsPerInch = 96.0;
// Bullets are a little larger than the x-height of their font.
constexpr qreal bulletToXHeight = 1.2;
// Fonts met in one document: the console's, its zoom steps, and a few from the news.
constexpr std::size_t advanceTableLimit = 16;
constexpr qreal fixedPointScale = 64;
// Paragraphs this long are laid out in pieces of about this many characters, and drawn in runs
// of this many lines.
constexpr int longParagraphLength = 4096;
constexpr int pieceLength = 4096;
constexpr int segmentLines = 64;
constexpr int segmentCacheCount = 64;
constexpr int fragmentMarkSpacing = 32 * 1024;
// After a new font or width: paragraphs measured at once at the end of the document, and the
// time one slice of the others may take before the event loop runs again.
constexpr int viewParagraphs = 300;
// Paragraphs whose own layout keeps its lines for the text cursor.
constexpr std::size_t ownLinesKept = 32;
constexpr qint64 sliceNanos = 8'000'000;
constexpr qint64 nanosPerMilli = 1'000'000;
// A fragment much longer than what is asked of it is read character by character.
constexpr int fragmentCopyFactor = 4;
// Of a line's height, more than any glyph's ink reaches past its advance.
constexpr qreal overhangAllowance = 0.5;
constexpr char16_t latin1End = 0xff;

QVector<QTextLayout::FormatRange> fragmentFormats(const QTextBlock& block)
{
    QVector<QTextLayout::FormatRange> formats;
    const int start = block.position();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        QTextCharFormat format = fragment.charFormat();
        // The document works the size of a heading into the font; a layout of its own would
        // take an unset size from its own font, and apply the heading's adjustment again.
        const QFont font = format.font();
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        format.setFont(font);
        formats.append({fragment.position() - start, fragment.length(), format});
    }
    return formats;
}

// The font of a format as far as it decides the size of the text: lines drawn over or under
// it do not.
QFont sizingFont(const QTextCharFormat& format)
{
    QFont font = format.font();
    if (font.underline() || font.overline() || font.strikeOut()) {
        font.setUnderline(false);
        font.setOverline(false);
        font.setStrikeOut(false);
    }
    return font;
}

// Text that every font holds and that needs no shaping across runs. Around other characters
// the toolkit chooses fonts to stand in, and lines' heights, run by run: runs are kept apart
// there, as in the paragraph's own layout.
bool isLatin1Only(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= latin1End; });
}

// What decides the size of the text, without colours and lines: runs of one font and of Latin
// text become one range, which the layout breaks into lines much faster than many coloured ones.
QVector<QTextLayout::FormatRange> metricFormats(const QTextBlock& block)
{
    QVector<QTextLayout::FormatRange> formats;
    const int start = block.position();
    bool extendable = false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const int from = fragment.position() - start;
        if (format.hasProperty(QTextFormat::TextVerticalAlignment)) {
            formats.append({from, fragment.length(), format});
            extendable = false;
            continue;
        }
        const QFont font = sizingFont(format);
        // Qt shapes each fragment by itself: runs are measured as one only where no kerning
        // or ligature could join the letters on both sides of their boundary.
        const bool latin = isLatin1Only(fragment.text()) && !font.kerning() &&
                           (font.styleStrategy() & QFont::PreferNoShaping);
        if (extendable && latin && formats.last().format.font() == font) {
            formats.last().length += fragment.length();
            continue;
        }
        QTextCharFormat sized;
        sized.setFont(font);
        formats.append({from, fragment.length(), sized});
        extendable = latin;
    }
    return formats;
}

// The copy of a frame asks the console's document for images and other resources, never the
// file system or the network by itself.
class FrameDocument : public QTextDocument
{
public:
    explicit FrameDocument(QTextDocument* source) : source(source) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        return source->resource(type, name);
    }

private:
    QTextDocument* source;
};

bool holdsObjects(const QTextBlock& block)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().objectType() != QTextFormat::NoObject) {
            return true;
        }
    }
    return false;
}

qreal blockIndent(const QTextBlock& block, const QTextBlockFormat& format)
{
    int indent = format.indent();
    if (const QTextList* list = block.textList()) {
        indent += list->format().indent();
    }
    return indent * block.document()->indentWidth();
}

// Selections of the paint context that touch the layout of the block's text from
// `pieceStart` on, relative to that.
QVector<QTextLayout::FormatRange>
selectionsIn(const QTextBlock& block, const QTextLayout& layout,
             const QAbstractTextDocumentLayout::PaintContext& context, int pieceStart)
{
    QVector<QTextLayout::FormatRange> ranges;
    const int start = block.position() + pieceStart;
    const int length = block.length() - pieceStart;
    for (const QAbstractTextDocumentLayout::Selection& selection : context.selections) {
        const int from = selection.cursor.selectionStart() - start;
        const int to = selection.cursor.selectionEnd() - start;
        if (from < length && to > 0 && to > from) {
            ranges.append({from, to - from, selection.format});
        } else if (!selection.cursor.hasSelection() &&
                   selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(selection.cursor.position())) {
            const QTextLine line = layout.lineForTextPosition(selection.cursor.position() - start);
            if (line.isValid()) {
                ranges.append({line.textStart(), line.textLength(), selection.format});
            }
        }
    }
    return ranges;
}

} // namespace

bool ConsoleLayout::Setup::sameApartFromWidth(const Setup& other) const
{
    return valid && other.valid && font == other.font && direction == other.direction &&
           wrapMode == other.wrapMode && alignment == other.alignment && flags == other.flags &&
           tabStopDistance == other.tabStopDistance && indentWidth == other.indentWidth &&
           frame == other.frame && (pageWidth < 0) == (other.pageWidth < 0);
}

ConsoleLayout::ConsoleLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document), layouts(cachedLayoutCount), segments(segmentCacheCount)
{
    sliceTimer.setSingleShot(true);
    sliceTimer.setInterval(0);
    connect(&sliceTimer, &QTimer::timeout, this, &ConsoleLayout::measureNextSlice);
    registerHandler(QTextFormat::ImageObject, new ConsoleImageHandler(this));
}

ConsoleLayout::~ConsoleLayout() = default;

ConsoleLayout::Setup ConsoleLayout::currentSetup() const
{
    const QTextDocument* doc = document();
    Setup now;
    now.pageWidth = doc->pageSize().width();
    now.font = doc->defaultFont();
    const QTextOption option = doc->defaultTextOption();
    now.direction = option.textDirection();
    now.wrapMode = option.wrapMode();
    now.alignment = option.alignment();
    now.flags = option.flags();
    now.tabStopDistance = option.tabStopDistance();
    now.indentWidth = doc->indentWidth();
    const QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    const qreal edge = frame.border() + frame.padding();
    now.frame = QMarginsF(frame.leftMargin() + edge, frame.topMargin() + edge,
                          frame.rightMargin() + edge, frame.bottomMargin() + edge);
    now.valid = true;
    return now;
}

qreal ConsoleLayout::contentWidth() const
{
    if (setup.pageWidth < 0) {
        return unlimitedWidth;
    }
    return qMax<qreal>(0, setup.pageWidth - setup.frame.left() - setup.frame.right());
}

ConsoleLayout::LaidOut ConsoleLayout::layoutBlock(const QTextBlock& block, Purpose purpose) const
{
    const QTextBlockFormat format = block.blockFormat();
    const bool drawing = purpose == Purpose::Drawing;
    LaidOut laidOut;
    if (holdsObjects(block)) {
        // Only the paragraph's own layout asks the document layout to size and draw images.
        // Few paragraphs hold any, so the memory it keeps does not matter.
        laidOut.layout = block.layout();
    } else {
        const QString text = block.text();
        // Every fragment format already carries the document's font; an empty paragraph is as
        // high as its own format says.
        laidOut.owned = std::make_unique<QTextLayout>(
            text, text.isEmpty() ? block.charFormat().font() : setup.font, paintDevice());
        laidOut.owned->setFormats(drawing ? fragmentFormats(block) : metricFormats(block));
        laidOut.layout = laidOut.owned.get();
    }
    QTextLayout* layout = laidOut.layout;
    const LinedUp lined = breakIntoLines(layout, block, true, purpose);
    laidOut.height = lined.height;
    laidOut.widestLine = lined.widestLine;
    laidOut.oneLineWidth = -1.0f;
    if (layout->lineCount() <= 1) {
        // The ink of the last glyph may reach past the line's advance and break it at a
        // narrower width; room for it keeps the paragraph from being taken for one line then.
        const QFontMetricsF metrics(block.charFormat().font());
        laidOut.oneLineWidth = float(laidOut.widestLine + metrics.height() * overhangAllowance);
    }
    return laidOut;
}

// Breaks the layout's text into lines as the paragraph's own would be, from the top of the
// layout down; a piece from the middle of a paragraph has no first line of its own.
ConsoleLayout::LinedUp ConsoleLayout::breakIntoLines(QTextLayout* layout, const QTextBlock& block,
                                                     bool paragraphStart, Purpose purpose) const
{
    const QTextBlockFormat format = block.blockFormat();
    const bool drawing = purpose == Purpose::Drawing;
    laidOutCharacters += layout->text().size();
    LinedUp lined;
    const Qt::LayoutDirection direction = block.textDirection();
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(direction);
    const Qt::Alignment alignment =
        format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : option.alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || setup.pageWidth < 0) {
        option.setWrapMode(QTextOption::ManualWrap);
    }
    layout->setTextOption(option);
    layout->setCacheEnabled(drawing);

    const bool rightToLeft = direction == Qt::RightToLeft;
    const qreal indent = blockIndent(block, format);
    const qreal left = format.leftMargin() + (rightToLeft ? 0 : indent);
    const qreal right = format.rightMargin() + (rightToLeft ? indent : 0);
    const qreal width = contentWidth() - left - right;

    qreal y = 0;
    layout->beginLayout();
    for (bool first = paragraphStart;; first = false) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLeadingIncluded(true);
        const qreal textIndent = first ? format.textIndent() : 0;
        line.setLineWidth(qMax<qreal>(0, width - textIndent));
        // Lines start at the frame's edge, as tab stops count from there.
        line.setPosition(QPointF(setup.frame.left() + left + (rightToLeft ? 0 : textIndent), y));
        // Lines follow each other at their rounded spacing; the last one reaches down to its
        // full height.
        lined.height = y + line.height();
        y += format.lineHeight(lineSpacing(line), scaling());
        lined.height = std::max(lined.height, y);
        lined.widestLine =
            std::max(lined.widestLine, left + right + textIndent + line.naturalTextWidth());
    }
    layout->endLayout();
    return lined;
}

qreal ConsoleLayout::gapBefore(const QTextBlock& block) const
{
    const qreal top = block.blockFormat().topMargin();
    const QTextBlock previous = block.previous();
    return previous.isValid() ? qMax(top, previous.blockFormat().bottomMargin()) : top;
}

// The frame below the document's own, such as a table, that holds the paragraph.
QTextFrame* ConsoleLayout::frameHolding(const QTextBlock& block) const
{
    if (!holdsFrames) {
        return nullptr;
    }
    const int position = block.position();
    const QList<QTextFrame*> frames = document()->rootFrame()->childFrames();
    for (QTextFrame* frame : frames) {
        // Qt draws the empty paragraph that closes a frame inside it.
        const bool closing = position == frame->lastPosition() + 1 && block.length() == 1;
        if ((frame->firstPosition() <= position && position <= frame->lastPosition()) || closing) {
            return frame;
        }
    }
    return nullptr;
}

// Frames are few: each is laid out by Qt's own layout in a document of its own, after an empty
// paragraph that stands for the text before it.
const ConsoleLayout::FrameCopy& ConsoleLayout::frameCopy(QTextFrame* frame) const
{
    const auto known = frameCopies.find(frame);
    if (known != frameCopies.end()) {
        return known->second;
    }
    // Placing a cursor asks for the bounding rectangle of the paragraph it lands in.
    copyingFrame = true;
    QTextCursor selection(document());
    selection.setPosition(frame->firstPosition() - 1);
    selection.setPosition(frame->lastPosition() + 1, QTextCursor::KeepAnchor);
    copyingFrame = false;
    FrameCopy copy;
    copy.document = std::make_unique<FrameDocument>(document());
    QTextDocument* own = copy.document.get();
    own->setUndoRedoEnabled(false);
    own->setDefaultFont(setup.font);
    own->setDefaultTextOption(document()->defaultTextOption());
    own->setIndentWidth(document()->indentWidth());
    own->setDocumentMargin(0);
    own->setTextWidth(setup.pageWidth < 0 ? -1 : contentWidth());
    QTextCursor(own).insertFragment(selection.selection());
    const QTextFrame* copied = own->rootFrame()->childFrames().value(0);
    QAbstractTextDocumentLayout* layout = own->documentLayout();
    const QRectF before = layout->blockBoundingRect(own->firstBlock());
    const QRectF bounds = copied ? layout->frameBoundingRect(const_cast<QTextFrame*>(copied))
                                 : QRectF(before.bottomLeft(), QSizeF());
    copy.offset = copied ? frame->firstPosition() - copied->firstPosition() : 0;
    copy.top = before.top();
    copy.height = bounds.bottom() - before.top();
    copy.width = layout->documentSize().width();
    return frameCopies.emplace(frame, std::move(copy)).first->second;
}

ConsoleLayout::Measured ConsoleLayout::measure(const QTextBlock& block, int unchangedUpTo,
                                               const QDeadlineTimer& deadline)
{
    if (!block.isVisible()) {
        return {0, 0};
    }
    ++measuredParagraphs;
    if (QTextFrame* frame = frameHolding(block)) {
        // The frame is as high as Qt lays it out, and all of it lies in its first paragraph.
        if (block.position() != frame->firstPosition()) {
            return {0, -1.0f};
        }
        const FrameCopy& copy = frameCopy(frame);
        widest = std::max<double>(widest, copy.width);
        return {copy.height, -1.0f};
    }
    const int number = block.blockNumber();
    if (laidOutInPieces(block)) {
        LongParagraph paragraph;
        const auto known = longParagraphs.find(number);
        if (known != longParagraphs.end() && unchangedUpTo >= known->second.starts.back() &&
            known->second.blockFormat == block.blockFormatIndex()) {
            paragraph = std::move(known->second);
            // Text appended may join the last character before it, a base letter taking a
            // combining mark or an emoji its modifier, which can move the line's end and change
            // its height: the line before the last is laid out again too.
            if (paragraph.starts.size() > 2 && unchangedUpTo < block.length() - 1) {
                paragraph.starts.pop_back();
                paragraph.tops.pop_back();
            }
        }
        qreal widestLine = 0;
        const Extension extension = extend(block, paragraph, &widestLine, deadline);
        if (extension != Extension::HoldsObjects) {
            widest = std::max<double>(widest, widestLine);
            paragraph.length = block.length() - 1;
            paragraph.blockFormat = block.blockFormatIndex();
            const bool complete = extension == Extension::Complete;
            // Until it is complete, the paragraph ends where its lines are known.
            const double height = complete ? paragraph.height : paragraph.tops.back();
            longParagraphs[number] = std::move(paragraph);
            return {gapBefore(block) + height, -1.0f, complete};
        }
    }
    if (!longParagraphs.empty()) {
        longParagraphs.erase(number);
    }
    qreal height = 0;
    float oneLineWidth = 0;
    qreal naturalWidth = 0;
    if (measureOneLine(block, &height, &oneLineWidth, &naturalWidth)) {
        widest = std::max<double>(widest, naturalWidth);
    } else {
        const LaidOut laidOut = layoutBlock(block, Purpose::Measuring);
        height = laidOut.height;
        oneLineWidth = laidOut.oneLineWidth;
        widest = std::max<double>(widest, laidOut.widestLine);
    }
    return {gapBefore(block) + height, oneLineWidth};
}

bool ConsoleLayout::laidOutInPieces(const QTextBlock& block) const
{
    return block.length() > longParagraphLength && setup.pageWidth >= 0 &&
           !block.blockFormat().nonBreakableLines();
}

// A line breaks where the text from its start says, whatever follows the next break: so
// laying out from the start of the last line on finds the same lines as the whole paragraph.
// A piece that ends before the paragraph does may cut its last line short; that line is laid
// out again with the next piece. Past the deadline, the rest waits for the next call.
ConsoleLayout::Extension ConsoleLayout::extend(const QTextBlock& block, LongParagraph& paragraph,
                                               qreal* widestLine, const QDeadlineTimer& deadline)
{
    const int length = block.length() - 1;
    int piece = pieceLength;
    FragmentWalk walk;
    for (;;) {
        const int from = paragraph.starts.back();
        const double top = paragraph.tops.back();
        const int to = std::min(length, from + piece);
        const TextPiece text = pieceOf(block, from, to, Purpose::Measuring, &walk);
        if (text.holdsObjects) {
            return Extension::HoldsObjects;
        }
        if (walk.start >= 0 && (paragraph.marks.empty() ||
                                walk.start >= paragraph.marks.back().start + fragmentMarkSpacing)) {
            paragraph.marks.push_back(walk);
        }
        QTextLayout layout(text.text, setup.font, paintDevice());
        layout.setFormats(text.formats);
        const LinedUp lined = breakIntoLines(&layout, block, from == 0, Purpose::Measuring);
        *widestLine = std::max(*widestLine, lined.widestLine);
        const bool complete = to == length;
        const int lines = layout.lineCount();
        if (!complete && lines < 2) {
            piece *= 2;
            continue;
        }
        paragraph.starts.pop_back();
        paragraph.tops.pop_back();
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = layout.lineAt(i);
            paragraph.starts.push_back(from + line.textStart());
            paragraph.tops.push_back(top + line.y());
        }
        if (complete) {
            paragraph.height = top + lined.height;
            return Extension::Complete;
        }
        if (deadline.hasExpired()) {
            return Extension::Partial;
        }
        piece = pieceLength;
    }
}

ConsoleLayout::TextPiece ConsoleLayout::pieceOf(const QTextBlock& block, int from, int to,
                                                Purpose purpose, FragmentWalk* walk) const
{
    // The fragments that hold the piece, walked to from the nearer end of the paragraph:
    // what is appended is found among the last few.
    struct Held
    {
        QTextFragment fragment;
        int start;
    };
    std::vector<Held> held;
    const int length = block.length() - 1;
    const bool walkOn = walk && walk->start >= 0 && walk->start <= from;
    if (!walkOn && length - to < from) {
        int end = length;
        const QTextBlock::iterator first = block.begin();
        QTextBlock::iterator earliest;
        for (QTextBlock::iterator it = block.end(); it != first && end > from;) {
            --it;
            const QTextFragment fragment = it.fragment();
            end -= fragment.length();
            if (end < to) {
                held.push_back({fragment, end});
                earliest = it;
            }
        }
        std::reverse(held.begin(), held.end());
        if (walk && !held.empty()) {
            *walk = {earliest, held.front().start};
        }
    } else {
        int start = walkOn ? walk->start : 0;
        for (QTextBlock::iterator it = walkOn ? walk->at : block.begin(); !it.atEnd() && start < to;
             ++it) {
            const QTextFragment fragment = it.fragment();
            if (start + fragment.length() > from) {
                if (walk && held.empty()) {
                    *walk = {it, start};
                }
                held.push_back({fragment, start});
            }
            start += fragment.length();
        }
    }

    TextPiece piece;
    piece.text.reserve(to - from);
    const int position = block.position();
    bool extendable = false;
    for (const Held& each : held) {
        const int begin = std::max(from, each.start);
        const int end = std::min(to, each.start + each.fragment.length());
        if (each.fragment.length() <= fragmentCopyFactor * (end - begin)) {
            piece.text += each.fragment.text().midRef(begin - each.start, end - begin);
        } else {
            for (int at = begin; at < end; ++at) {
                piece.text += document()->characterAt(position + at);
            }
        }
        QTextCharFormat format = each.fragment.charFormat();
        if (format.objectType() != QTextFormat::NoObject) {
            piece.holdsObjects = true;
        }
        const int pieceFrom = begin - from;
        if (purpose == Purpose::Drawing) {
            const QFont font = format.font();
            format.clearProperty(QTextFormat::FontSizeAdjustment);
            format.setFont(font);
            piece.formats.append({pieceFrom, end - begin, format});
        } else if (format.hasProperty(QTextFormat::TextVerticalAlignment)) {
            piece.formats.append({pieceFrom, end - begin, format});
            extendable = false;
        } else {
            const QFont font = sizingFont(format);
            const bool latin = isLatin1Only(QStringView(piece.text).mid(pieceFrom, end - begin));
            if (extendable && latin && piece.formats.last().format.font() == font) {
                piece.formats.last().length += end - begin;
            } else {
                QTextCharFormat sized;
                sized.setFont(font);
                piece.formats.append({pieceFrom, end - begin, sized});
                extendable = latin;
            }
        }
    }
    return piece;
}

// The last mark at or before the position that still stands where it was met; none (start -1)
// when the text there has changed since.
ConsoleLayout::FragmentWalk ConsoleLayout::markBefore(const QTextBlock& block,
                                                      const LongParagraph& paragraph, int position)
{
    const auto after =
        std::upper_bound(paragraph.marks.begin(), paragraph.marks.end(), position,
                         [](int at, const FragmentWalk& mark) { return at < mark.start; });
    if (after == paragraph.marks.begin()) {
        return {};
    }
    const FragmentWalk& mark = *std::prev(after);
    const QTextFragment fragment = mark.at.fragment();
    if (!fragment.isValid() || fragment.position() - block.position() != mark.start ||
        mark.start + fragment.length() > block.length() - 1) {
        return {};
    }
    return mark;
}

// The lines of one run of a long paragraph, placed below the run's first line.
QTextLayout* ConsoleLayout::segmentLayout(const QTextBlock& block, const LongParagraph& paragraph,
                                          int segment) const
{
    const qint64 key = (qint64(block.blockNumber()) << 32) | segment;
    if (QTextLayout* layout = segments.object(key)) {
        return layout;
    }
    const int firstLine = segment * segmentLines;
    const int endLine = firstLine + segmentLines;
    const int from = paragraph.starts[firstLine];
    const int to =
        endLine < int(paragraph.starts.size()) ? paragraph.starts[endLine] : block.length() - 1;
    FragmentWalk walk = markBefore(block, paragraph, from);
    TextPiece piece = pieceOf(block, from, to, Purpose::Drawing, walk.start >= 0 ? &walk : nullptr);
    if (endLine < int(paragraph.starts.size())) {
        // In the paragraph's own layout the run's last line is followed by another, and the
        // white space it breaks at is no part of it: nothing of it is drawn, its background
        // neither.
        const int lastLineStart = paragraph.starts[endLine - 1] - from;
        int length = piece.text.size();
        while (length > lastLineStart + 1 && piece.text.at(length - 1).isSpace()) {
            --length;
        }
        piece.text.truncate(length);
        for (QTextLayout::FormatRange& range : piece.formats) {
            range.length = std::clamp(length - range.start, 0, range.length);
        }
    }
    auto* layout = new QTextLayout(piece.text, setup.font, paintDevice());
    layout->setFormats(piece.formats);
    breakIntoLines(layout, block, firstLine == 0, Purpose::Drawing);
    segments.insert(key, layout);
    return layout;
}

// Most game output is one line of Latin text in one font: its width is the sum of its
// characters' advances, and no layout is needed to know that it fits.
bool ConsoleLayout::measureOneLine(const QTextBlock& block, qreal* height, float* oneLineWidth,
                                   qreal* naturalWidth)
{
    const AdvanceTable* table = nullptr;
    qint64 textWidth = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const AdvanceTable* own = tableForFormat(fragment.charFormatIndex(), fragment.charFormat());
        if (!own || (table && own != table)) {
            return false;
        }
        table = own;
        const QString text = fragment.text();
        const qint64 width = table->width(text.constData(), text.size());
        if (width < 0) {
            return false;
        }
        textWidth += width;
    }
    if (!table) {
        table = advanceTable(sizingFont(block.charFormat()));
        if (!table) {
            return false;
        }
    }
    const QTextBlockFormat format = block.blockFormat();
    const qreal margins = format.leftMargin() + format.rightMargin() + blockIndent(block, format) +
                          format.textIndent();
    const qint64 neededWidth = textWidth + table->overhang();
    if (setup.pageWidth >= 0 &&
        neededWidth >= qRound((contentWidth() - margins) * fixedPointScale)) {
        return false;
    }
    *height = std::max(format.lineHeight(table->lineSpacing(), scaling()), table->lineHeight());
    *oneLineWidth = float(margins + neededWidth / fixedPointScale);
    *naturalWidth = margins + textWidth / fixedPointScale;
    return true;
}

const AdvanceTable* ConsoleLayout::advanceTable(const QFont& font)
{
    if (!AdvanceTable::suits(font, document()->useDesignMetrics())) {
        return nullptr;
    }
    for (const std::unique_ptr<AdvanceTable>& table : advanceTables) {
        if (table->font() == font) {
            return table.get();
        }
    }
    if (advanceTables.size() >= advanceTableLimit) {
        formatTables.clear();
        advanceTables.clear();
    }
    advanceTables.push_back(std::make_unique<AdvanceTable>(font));
    return advanceTables.back().get();
}

// Every line asks again for the tables of the same few formats: the answer is remembered per
// format of the document, until its default font changes.
const AdvanceTable* ConsoleLayout::tableForFormat(int index, const QTextCharFormat& format)
{
    if (index >= 0 && index < int(formatTables.size()) && formatTables[index].format == format) {
        return formatTables[index].table;
    }
    const AdvanceTable* table = nullptr;
    if (format.objectType() == QTextFormat::NoObject &&
        !format.hasProperty(QTextFormat::TextVerticalAlignment)) {
        table = advanceTable(sizingFont(format));
    }
    if (index >= 0) {
        if (index >= int(formatTables.size())) {
            formatTables.resize(index + 1);
        }
        formatTables[index] = {format, table};
    }
    return table;
}

qreal ConsoleLayout::oneLineHeight(const QFont& font)
{
    if (const AdvanceTable* table = advanceTable(font)) {
        return std::max(table->lineSpacing(), table->lineHeight());
    }
    return QFontMetricsF(font).lineSpacing();
}

qreal ConsoleLayout::scaling() const
{
    return paintDevice() ? paintDevice()->logicalDpiY() / defaultDotsPerInch : 1;
}

QTextLayout* ConsoleLayout::cachedLayout(const QTextBlock& block) const
{
    const int number = block.blockNumber();
    if (QTextLayout* layout = layouts.object(number)) {
        return layout;
    }
    if (laidOutOwnLayouts.contains(number)) {
        return block.layout();
    }
    LaidOut laidOut = layoutBlock(block, Purpose::Drawing);
    if (!laidOut.owned) {
        laidOutOwnLayouts.insert(number);
        return laidOut.layout;
    }
    QTextLayout* layout = laidOut.owned.release();
    layouts.insert(number, layout);
    highestCached = std::max(highestCached, number);
    return layout;
}

void ConsoleLayout::forgetLayoutsFrom(int blockNumber, int keptSegments)
{
    if (highestCached - blockNumber < layouts.maxCost()) {
        for (int number = blockNumber; number <= highestCached; ++number) {
            layouts.remove(number);
        }
    } else {
        const QList<int> numbers = layouts.keys();
        for (const int number : numbers) {
            if (number >= blockNumber) {
                layouts.remove(number);
            }
        }
    }
    highestCached = std::min(highestCached, blockNumber - 1);
    const QList<qint64> runs = segments.keys();
    for (auto it = withOwnLines.begin(); it != withOwnLines.end();) {
        if (it->block().blockNumber() >= blockNumber) {
            dropOwnLines(it->block());
            it = withOwnLines.erase(it);
        } else {
            ++it;
        }
    }
    const qint64 firstForgotten = (qint64(blockNumber) << 32) | keptSegments;
    for (const qint64 run : runs) {
        if (run >= firstForgotten) {
            segments.remove(run);
        }
    }
    for (auto it = laidOutOwnLayouts.begin(); it != laidOutOwnLayouts.end();) {
        it = *it >= blockNumber ? laidOutOwnLayouts.erase(it) : std::next(it);
    }
}

void ConsoleLayout::measureAll()
{
    forgetLayoutsFrom(0);
    longParagraphs.clear();
    frameCopies.clear();
    widest = 0;
    const int count = document()->blockCount();
    bottoms.assign(count, 0);
    oneLineWidths.assign(count, 0);
    stale.assign(count, false);
    sliceTimer.stop();
    double bottom = 0;
    int number = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++number) {
        const Measured measured = measure(block);
        bottom += measured.extent;
        bottoms[number] = bottom;
        oneLineWidths[number] = measured.oneLineWidth;
    }
}

// A new font or width: the paragraphs in view, and those at the end where the console follows
// new text, are measured at once; the others keep a guess and are measured in slices from the
// event loop. Only the width changed: a paragraph that fits on one line keeps its height.
void ConsoleLayout::relayout(bool widthOnly, qreal heightRatio)
{
    forgetLayoutsFrom(0);
    longParagraphs.clear();
    frameCopies.clear();
    const int count = int(bottoms.size());
    const qreal width = contentWidth();
    widest = 0;
    if (widthOnly) {
        for (int number = 0; number < count; ++number) {
            const float oneLineWidth = oneLineWidths[number];
            if (oneLineWidth >= 0 && oneLineWidth < width) {
                widest = std::max<double>(widest, oneLineWidth);
            } else {
                stale[number] = true;
            }
        }
    } else {
        std::fill(stale.begin(), stale.end(), true);
        // On the layout's grid of 1/64 pixel, where sums and differences of heights are
        // exact, so that measuring the paragraphs later leaves no rounding behind.
        for (double& bottom : bottoms) {
            bottom = std::round(bottom * heightRatio * fixedPointScale) / fixedPointScale;
        }
    }
    nextStale = 0;
    const int endFirst = std::max(0, count - viewParagraphs);
    measureStale(std::clamp(drawnFirst, 0, count), std::clamp(drawnLast + 1, 0, count), sliceNanos,
                 false);
    measureStale(endFirst, count, sliceNanos, false);
    if (std::find(stale.begin(), stale.end(), true) != stale.end()) {
        sliceTimer.start();
    }
}

// Measures the stale paragraphs first … end - 1 with the current setup; returns where it
// stopped. Past the budget, a long paragraph is left measured in part, and with `inTime` the
// others wait for the next slice too.
int ConsoleLayout::measureStale(int first, int end, qint64 budgetNanos, bool inTime)
{
    QElapsedTimer timer;
    timer.start();
    const QDeadlineTimer deadline(budgetNanos / nanosPerMilli);
    double shift = 0;
    QTextBlock block;
    int blockNumber = -1;
    int number = first;
    // Bottoms before this one have moved by the shift.
    int shifted = first;
    for (; number < end; ++number) {
        if (shift != 0) {
            bottoms[number] += shift;
        }
        shifted = number + 1;
        if (!stale[number]) {
            continue;
        }
        block = block.isValid() && blockNumber == number - 1
                    ? block.next()
                    : document()->findBlockByNumber(number);
        blockNumber = number;
        if (!block.isValid()) {
            break;
        }
        const double top = number > 0 ? bottoms[number - 1] : 0;
        // A long paragraph measured in part before goes on from its last known line.
        const Measured measured = measure(block, std::numeric_limits<int>::max(), deadline);
        stale[number] = !measured.complete;
        shift += top + measured.extent - bottoms[number];
        bottoms[number] = top + measured.extent;
        oneLineWidths[number] = measured.oneLineWidth;
        if (inTime && !measured.complete) {
            break;
        }
        if (inTime && timer.nsecsElapsed() > budgetNanos) {
            ++number;
            break;
        }
    }
    if (shift != 0) {
        for (auto it = bottoms.begin() + shifted; it != bottoms.end(); ++it) {
            *it += shift;
        }
    }
    return number;
}

void ConsoleLayout::measureNextSlice()
{
    const QSizeF sizeBefore = documentSize();
    const int count = int(bottoms.size());
    const auto found = std::find(stale.begin() + std::min(nextStale, count), stale.end(), true);
    nextStale = int(found - stale.begin());
    if (nextStale >= count) {
        return;
    }
    nextStale = measureStale(nextStale, count, sliceNanos, true);
    // Before telling: whoever hears of the change learns whether more are to come.
    if (std::find(stale.begin() + nextStale, stale.end(), true) != stale.end()) {
        sliceTimer.start();
    }
    const QSizeF size = documentSize();
    if (size != sizeBefore) {
        emit documentSizeChanged(size);
    }
    emit update(QRectF(0, 0, unlimitedWidth, unlimitedWidth));
}

bool ConsoleLayout::settled() const
{
    return !sliceTimer.isActive();
}

// Paragraphs first … last are new or changed; those after them are as they were.
void ConsoleLayout::measureRange(const QTextBlock& first, const QTextBlock& last, int unchangedUpTo)
{
    const int previousBlockCount = int(bottoms.size());
    const int firstBlock = first.blockNumber();
    const int lastBlock = last.blockNumber();
    const int added = document()->blockCount() - previousBlockCount;
    const int lastOld = std::clamp(lastBlock - added, firstBlock - 1, previousBlockCount - 1);
    const double top = firstBlock > 0 ? bottoms[firstBlock - 1] : 0;
    const double oldBottom = lastOld >= firstBlock ? bottoms[lastOld] : top;
    // Appending to a long paragraph leaves the runs of lines above its last two lines as they
    // are.
    const auto appendedTo = longParagraphs.find(firstBlock);
    forgetLayoutsFrom(firstBlock,
                      appendedTo != longParagraphs.end() &&
                              unchangedUpTo >= appendedTo->second.starts.back()
                          ? std::max(0, int(appendedTo->second.starts.size()) - 2) / segmentLines
                          : 0);
    // Only the first paragraph keeps text it had; the others of the range are new, and those
    // after it move by the paragraphs added.
    std::map<int, LongParagraph> moved;
    for (auto it = longParagraphs.lower_bound(firstBlock + 1); it != longParagraphs.end();) {
        if (it->first > lastOld) {
            moved.emplace(it->first + added, std::move(it->second));
        }
        it = longParagraphs.erase(it);
    }
    longParagraphs.merge(moved);

    std::vector<double> freshBottoms;
    std::vector<float> freshWidths;
    std::vector<bool> freshStale;
    const QDeadlineTimer deadline(sliceNanos / nanosPerMilli);
    double bottom = top;
    QTextBlock block = first;
    for (int number = firstBlock; number <= lastBlock && block.isValid();
         ++number, block = block.next()) {
        const Measured measured =
            measure(block, number == firstBlock ? unchangedUpTo : 0, deadline);
        bottom += measured.extent;
        freshBottoms.push_back(bottom);
        freshWidths.push_back(measured.oneLineWidth);
        freshStale.push_back(!measured.complete);
    }
    bottoms.erase(bottoms.begin() + firstBlock, bottoms.begin() + lastOld + 1);
    bottoms.insert(bottoms.begin() + firstBlock, freshBottoms.begin(), freshBottoms.end());
    oneLineWidths.erase(oneLineWidths.begin() + firstBlock, oneLineWidths.begin() + lastOld + 1);
    oneLineWidths.insert(oneLineWidths.begin() + firstBlock, freshWidths.begin(),
                         freshWidths.end());
    stale.erase(stale.begin() + firstBlock, stale.begin() + lastOld + 1);
    stale.insert(stale.begin() + firstBlock, freshStale.begin(), freshStale.end());
    nextStale = std::min(nextStale, firstBlock);
    if (std::find(freshStale.begin(), freshStale.end(), true) != freshStale.end()) {
        sliceTimer.start();
    }
    const double shift = bottom - oldBottom;
    if (shift != 0) {
        for (auto it = bottoms.begin() + firstBlock + freshBottoms.size(); it != bottoms.end();
             ++it) {
            *it += shift;
        }
    }
}

void ConsoleLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    const QSizeF sizeBefore = documentSize();
    const Setup now = currentSetup();
    const QList<QTextFrame*> frames = document()->rootFrame()->childFrames();
    holdsFrames = !frames.isEmpty();
    for (auto it = frameCopies.begin(); it != frameCopies.end();) {
        const bool changed =
            !frames.contains(it->first) || (it->first->firstPosition() - 1 <= from + charsAdded &&
                                            from <= it->first->lastPosition() + 1);
        it = changed ? frameCopies.erase(it) : std::next(it);
    }
    const int count = document()->blockCount();
    int firstChanged = 0;
    const bool sameParagraphs = int(bottoms.size()) == count;
    if (!now.sameApartFromWidth(setup) && setup.valid && sameParagraphs &&
        now.frame == setup.frame && (now.pageWidth < 0) == (setup.pageWidth < 0)) {
        // Zoomed: until they are measured, paragraphs grow as a line of game text does.
        const qreal ratio = oneLineHeight(now.font) / oneLineHeight(setup.font);
        setup = now;
        formatTables.clear();
        relayout(false, ratio);
    } else if (!now.sameApartFromWidth(setup) ||
               (!sameParagraphs && now.pageWidth != setup.pageWidth)) {
        setup = now;
        formatTables.clear();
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
        // Text that resets its colours also gives the mark before its paragraph their format.
        // The document reports that together with what was appended, as one change from the
        // mark to the paragraph's end as it was; the paragraph's lines stay where they were.
        const QTextBlock marked = first.next();
        const auto known = marked.isValid() && from == marked.position() - 1
                               ? longParagraphs.find(marked.blockNumber())
                               : longParagraphs.end();
        if (known != longParagraphs.end() &&
            marked.position() + known->second.length == from + charsRemoved) {
            first = marked;
            unchangedUpTo = known->second.length;
        }
        firstChanged = first.blockNumber();
        measureRange(first, last, unchangedUpTo);
    }
    if (int(bottoms.size()) != count) {
        measureAll();
        firstChanged = 0;
    }
    const QSizeF size = documentSize();
    if (size != sizeBefore) {
        emit documentSizeChanged(size);
    }
    emit update(
        QRectF(0, setup.frame.top() + blockTop(firstChanged), unlimitedWidth, unlimitedWidth));
}

qreal ConsoleLayout::blockTop(int blockNumber) const
{
    return blockNumber > 0 && blockNumber <= int(bottoms.size()) ? bottoms[blockNumber - 1] : 0;
}

QPointF ConsoleLayout::textOrigin(const QTextBlock& block) const
{
    return QPointF(0, setup.frame.top() + blockTop(block.blockNumber()) + gapBefore(block));
}

int ConsoleLayout::blockNumberAt(qreal y) const
{
    const auto below = std::upper_bound(bottoms.begin(), bottoms.end(), y);
    return int(std::min<std::ptrdiff_t>(below - bottoms.begin(), bottoms.size() - 1));
}

QSizeF ConsoleLayout::documentSize() const
{
    const qreal textHeight = bottoms.empty() ? 0 : bottoms.back();
    const qreal usedWidth = setup.frame.left() + widest + setup.frame.right();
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
        block.blockNumber() >= int(bottoms.size())) {
        return QRectF();
    }
    if (QTextFrame* frame = copyingFrame ? nullptr : frameHolding(block)) {
        const FrameCopy& copy = frameCopy(frame);
        const QTextBlock copied = copy.document->findBlock(block.position() - copy.offset);
        const QRectF bounds = copy.document->documentLayout()->blockBoundingRect(copied).translated(
            frameCopyOrigin(frame, copy));
        if (!copyingFrame) {
            layOutOwnLines(block, copied);
        }
        return bounds;
    }
    if (!copyingFrame) {
        layOutOwnLines(block);
    }
    const QPointF origin = textOrigin(block);
    const qreal bottom = setup.frame.top() + bottoms[block.blockNumber()];
    const qreal width = setup.pageWidth < 0 ? widest : contentWidth();
    return QRectF(setup.frame.left(), origin.y(), width, bottom - origin.y());
}

// The paragraph's own layout without lines, and without the glyphs that finding a position in
// them shaped; paragraphs with images are drawn from it and keep it.
void ConsoleLayout::dropOwnLines(const QTextBlock& block) const
{
    if (!block.isValid() || laidOutOwnLayouts.contains(block.blockNumber())) {
        return;
    }
    QTextLayout* layout = block.layout();
    if (block.length() > longParagraphLength) {
        layout->clearLayout();
        return;
    }
    layout->setCacheEnabled(false);
    layout->beginLayout();
    layout->endLayout();
}

// Whoever asks for a paragraph's rectangle, such as the text cursor or an accessibility tool,
// next reads its lines from the paragraph's own layout: it gets them, from the rectangle's left
// edge, but only a few paragraphs keep them at a time.
void ConsoleLayout::layOutOwnLines(const QTextBlock& block, const QTextBlock& model) const
{
    QTextLayout* own = block.layout();
    if (laidOutInPieces(block) || !block.isVisible()) {
        return;
    }
    // Lines laid out before text was added stay until the layout is done again.
    const int lines = own->lineCount();
    if (lines > 0) {
        const QTextLine last = own->lineAt(lines - 1);
        if (last.textStart() + last.textLength() >= block.length() - 1) {
            return;
        }
    }
    if (model.isValid()) {
        // A paragraph in a frame takes the lines of its copy, which Qt laid out.
        const QTextLayout* source = model.layout();
        own->setTextOption(source->textOption());
        own->setCacheEnabled(false);
        own->beginLayout();
        for (int i = 0; i < source->lineCount(); ++i) {
            QTextLine line = own->createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLeadingIncluded(true);
            line.setLineWidth(source->lineAt(i).width());
            line.setPosition(source->lineAt(i).position());
        }
        own->endLayout();
    } else {
        breakIntoLines(own, block, true, Purpose::Measuring);
        for (int i = 0; i < own->lineCount(); ++i) {
            QTextLine line = own->lineAt(i);
            line.setPosition(line.position() - QPointF(setup.frame.left(), 0));
        }
    }
    // A cursor follows its paragraph through edits, where the paragraph itself may go.
    withOwnLines.emplace_back(block);
    if (withOwnLines.size() > ownLinesKept) {
        const QTextBlock oldest = withOwnLines.front().block();
        withOwnLines.pop_front();
        if (oldest != block) {
            dropOwnLines(oldest);
        }
    }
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
    const FrameCopy& copy = frameCopy(top);
    const QTextFrame* copied = copy.document->rootFrame()->childFrames().value(0);
    if (top != frame || !copied) {
        return QRectF();
    }
    return copy.document->documentLayout()
        ->frameBoundingRect(const_cast<QTextFrame*>(copied))
        .translated(frameCopyOrigin(frame, copy));
}

// Where the frame's own document lies in this one.
QPointF ConsoleLayout::frameCopyOrigin(QTextFrame* frame, const FrameCopy& copy) const
{
    const QTextBlock first = document()->findBlock(frame->firstPosition());
    return QPointF(setup.frame.left(),
                   setup.frame.top() + blockTop(first.blockNumber()) - copy.top);
}

int ConsoleLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    return hitAt(point, accuracy).position;
}

// Found from the paragraph index and the one layout under the point, whatever the length of
// the history above it.
ConsoleLayout::Hit ConsoleLayout::hitAt(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    if (bottoms.empty()) {
        return {};
    }
    const bool exact = accuracy == Qt::ExactHit;
    const qreal y = point.y() - setup.frame.top();
    if (y < 0 || y >= bottoms.back()) {
        if (exact) {
            return {};
        }
        return {y < 0 ? 0 : document()->characterCount() - 1};
    }
    const QTextBlock block = document()->findBlockByNumber(blockNumberAt(y));
    if (!block.isValid()) {
        return {};
    }
    if (QTextFrame* frame = frameHolding(block)) {
        const FrameCopy& copy = frameCopy(frame);
        const int hit = copy.document->documentLayout()->hitTest(
            point - frameCopyOrigin(frame, copy), accuracy);
        if (hit < 0) {
            return {hit};
        }
        return {std::clamp(hit + copy.offset, frame->firstPosition(), frame->lastPosition())};
    }
    const QPointF local = point - textOrigin(block);
    const auto known = longParagraphs.find(block.blockNumber());
    if (known == longParagraphs.end()) {
        const QTextLayout* layout = cachedLayout(block);
        const int hit = hitInLayout(*layout, local, accuracy);
        return hit < 0 ? Hit{hit} : Hit{block.position() + hit, layout, block.position()};
    }
    const LongParagraph& paragraph = known->second;
    const int segment = lineAt(paragraph, local.y()) / segmentLines;
    const int firstLine = segment * segmentLines;
    const QTextLayout* layout = segmentLayout(block, paragraph, segment);
    const int hit = hitInLayout(*layout, local - QPointF(0, paragraph.tops[firstLine]), accuracy);
    const int layoutStart = block.position() + paragraph.starts[firstLine];
    return hit < 0 ? Hit{hit} : Hit{layoutStart + hit, layout, layoutStart};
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

// Position in the layout's text at the point, relative to the layout; -1 for none.
int ConsoleLayout::hitInLayout(const QTextLayout& layout, const QPointF& local,
                               Qt::HitTestAccuracy accuracy) const
{
    const bool exact = accuracy == Qt::ExactHit;
    if (layout.lineCount() == 0) {
        return exact ? -1 : 0;
    }
    QTextLine line = layout.lineAt(layout.lineCount() - 1);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine candidate = layout.lineAt(i);
        if (local.y() < candidate.y() + candidate.height()) {
            line = candidate;
            break;
        }
    }
    if (exact) {
        // Only the text itself, not the spaces after it nor the room beside it.
        const qreal start = line.cursorToX(line.textStart());
        const bool leftToRight = start <= line.cursorToX(line.textStart() + line.textLength());
        const qreal left = leftToRight ? start : start - line.naturalTextWidth();
        if (local.y() < line.y() || local.y() >= line.y() + line.height() || local.x() < left ||
            local.x() >= left + line.naturalTextWidth()) {
            return -1;
        }
    }
    return line.xToCursor(local.x(), exact ? QTextLine::CursorOnCharacter
                                           : QTextLine::CursorBetweenCharacters);
}

int ConsoleLayout::lineAt(const LongParagraph& paragraph, qreal y)
{
    const auto below = std::upper_bound(paragraph.tops.begin(), paragraph.tops.end(), y);
    return int(std::max<std::ptrdiff_t>(below - paragraph.tops.begin() - 1, 0));
}

void ConsoleLayout::draw(QPainter* painter, const PaintContext& context)
{
    if (bottoms.empty()) {
        return;
    }
    const QRectF& clip = context.clip;
    const int first = clip.isValid() ? blockNumberAt(clip.top() - setup.frame.top()) : 0;
    const int last =
        clip.isValid() ? blockNumberAt(clip.bottom() - setup.frame.top()) : int(bottoms.size()) - 1;
    drawnFirst = first;
    drawnLast = last;
    QTextBlock block = document()->findBlockByNumber(first);
    for (int number = first; number <= last && block.isValid(); ++number, block = block.next()) {
        if (QTextFrame* frame = frameHolding(block)) {
            if (block.position() == frame->firstPosition()) {
                drawFrame(painter, context, frame);
            }
        } else if (block.isVisible()) {
            drawBlock(painter, context, block);
        }
    }
}

void ConsoleLayout::drawFrame(QPainter* painter, const PaintContext& context,
                              QTextFrame* frame) const
{
    const FrameCopy& copy = frameCopy(frame);
    const QPointF origin = frameCopyOrigin(frame, copy);
    PaintContext own;
    own.palette = context.palette;
    own.clip = context.clip.isValid() ? context.clip.translated(-origin) : QRectF();
    painter->save();
    painter->translate(origin);
    copy.document->documentLayout()->draw(painter, own);
    painter->restore();
}

void ConsoleLayout::drawBlock(QPainter* painter, const PaintContext& context,
                              const QTextBlock& block) const
{
    const QPointF origin = textOrigin(block);
    const auto known = longParagraphs.find(block.blockNumber());
    if (known == longParagraphs.end()) {
        drawPiece(painter, context, block, *cachedLayout(block), origin, 0);
        return;
    }
    // Only the runs of lines in the clip.
    const LongParagraph& paragraph = known->second;
    const QRectF& clip = context.clip;
    const int firstLine = clip.isValid() ? lineAt(paragraph, clip.top() - origin.y()) : 0;
    const int lastLine = clip.isValid() ? lineAt(paragraph, clip.bottom() - origin.y())
                                        : int(paragraph.starts.size()) - 1;
    for (int segment = firstLine / segmentLines; segment <= lastLine / segmentLines; ++segment) {
        const int line = segment * segmentLines;
        drawPiece(painter, context, block, *segmentLayout(block, paragraph, segment),
                  origin + QPointF(0, paragraph.tops[line]), paragraph.starts[line]);
    }
}

// Draws a layout of the paragraph's text from `pieceStart` on.
void ConsoleLayout::drawPiece(QPainter* painter, const PaintContext& context,
                              const QTextBlock& block, const QTextLayout& layout,
                              const QPointF& origin, int pieceStart) const
{
    const bool lastPiece = pieceStart + layout.text().size() >= block.length() - 1;
    QRectF bounds = layout.boundingRect().translated(origin);
    const QTextBlockFormat format = block.blockFormat();
    const QBrush background = format.background();
    if (background.style() != Qt::NoBrush) {
        if (setup.pageWidth < 0) {
            bounds.setRight(setup.frame.left() + widest);
        }
        painter->fillRect(bounds, background);
    }
    const QPen pen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    if (block.textList() && pieceStart == 0) {
        drawListMarker(painter, block, layout, origin);
    }
    // A text layout draws nothing that lies more than 2^23 pixels down from where the painter
    // starts, which a long session passes: the painter moves to the piece instead.
    painter->save();
    painter->translate(origin);
    const QRectF clip = context.clip.isValid() ? context.clip.translated(-origin) : QRectF();
    layout.draw(painter, QPointF(), selectionsIn(block, layout, context, pieceStart), clip);
    const int cursor = context.cursorPosition - block.position() - pieceStart;
    if (cursor >= 0 && cursor < block.length() - pieceStart &&
        (lastPiece || cursor < layout.text().size())) {
        const QVariant width = property("cursorWidth");
        layout.drawCursor(painter, QPointF(), cursor, width.isValid() ? width.toInt() : 1);
    }
    painter->restore();
    if (lastPiece && format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        const qreal ruleWidth =
            format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
                .value(bounds.width());
        painter->setPen(background.style() != Qt::NoBrush
                            ? background.color()
                            : context.palette.color(QPalette::Inactive, QPalette::WindowText));
        const qreal y = block.length() == 1 ? bounds.center().y() : bounds.bottom();
        const qreal middle = bounds.center().x();
        painter->drawLine(QLineF(middle - ruleWidth / 2, y, middle + ruleWidth / 2, y));
    }
    painter->setPen(pen);
}

void ConsoleLayout::drawListMarker(QPainter* painter, const QTextBlock& block,
                                   const QTextLayout& layout, const QPointF& origin) const
{
    if (layout.lineCount() == 0) {
        return;
    }
    const QTextLine line = layout.lineAt(0);
    const QFont font = block.charFormat().font();
    const QFontMetricsF metrics(font);
    const bool rightToLeft = block.textDirection() == Qt::RightToLeft;
    const qreal edge = origin.x() + line.x() + (rightToLeft ? line.width() : 0);
    const qreal baseline = origin.y() + line.y() + line.ascent();
    const qreal space = metrics.horizontalAdvance(QLatin1Char(' '));
    const QTextListFormat::Style style = block.textList()->format().style();

    painter->save();
    painter->setFont(font);
    const QColor color = block.charFormat().foreground().style() != Qt::NoBrush
                             ? block.charFormat().foreground().color()
                             : painter->pen().color();
    painter->setPen(color);
    switch (style) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare: {
        const qreal size = metrics.xHeight() * bulletToXHeight;
        const QRectF mark(rightToLeft ? edge + space : edge - space - size,
                          baseline - metrics.xHeight() / 2 - size / 2, size, size);
        painter->setRenderHint(QPainter::Antialiasing);
        if (style == QTextListFormat::ListSquare) {
            painter->fillRect(mark, color);
        } else {
            painter->setBrush(style == QTextListFormat::ListDisc ? QBrush(color) : QBrush());
            painter->drawEllipse(mark);
        }
        break;
    }
    case QTextListFormat::ListStyleUndefined:
        break;
    default: {
        const QString text = block.textList()->itemText(block);
        const qreal width = metrics.horizontalAdvance(text);
        painter->drawText(QPointF(rightToLeft ? edge + space : edge - space - width, baseline),
                          text);
        break;
    }
    }
    painter->restore();
}

// Where text lies

ConsoleLayout::LineHolding ConsoleLayout::lineHolding(int position) const
{
    LineHolding holding;
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || block.blockNumber() >= int(bottoms.size())) {
        return holding;
    }
    const int inBlock = position - block.position();
    if (QTextFrame* frame = frameHolding(block)) {
        const FrameCopy& copy = frameCopy(frame);
        const QTextBlock copied = copy.document->findBlock(position - copy.offset);
        const QRectF bounds = copy.document->documentLayout()->blockBoundingRect(copied);
        holding.line = copied.layout()->lineForTextPosition(inBlock);
        holding.origin = bounds.topLeft() + frameCopyOrigin(frame, copy);
        holding.textStart = block.position();
        return holding;
    }
    const auto known = longParagraphs.find(block.blockNumber());
    if (known == longParagraphs.end()) {
        holding.line = cachedLayout(block)->lineForTextPosition(inBlock);
        holding.origin = textOrigin(block);
        holding.textStart = block.position();
        return holding;
    }
    const LongParagraph& paragraph = known->second;
    const auto after = std::upper_bound(paragraph.starts.begin(), paragraph.starts.end(), inBlock);
    const int line = int(std::max<std::ptrdiff_t>(after - paragraph.starts.begin() - 1, 0));
    const int firstLine = line / segmentLines * segmentLines;
    QTextLayout* layout = segmentLayout(block, paragraph, line / segmentLines);
    holding.line = layout->lineForTextPosition(inBlock - paragraph.starts[firstLine]);
    holding.origin = textOrigin(block) + QPointF(0, paragraph.tops[firstLine]);
    holding.textStart = block.position() + paragraph.starts[firstLine];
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
