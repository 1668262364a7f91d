#include "console/ParagraphMeasurer.h"

#include "console/AdvanceTable.h"
#include "console/FormatRanges.h"
#include "console/WrappedLines.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>

namespace {

constexpr qreal defaultDotsPerInch = 96.0;
// A long paragraph is measured in pieces of about this many characters.
constexpr int pieceLength = 4096;
// Of a line's height, more than any glyph's ink reaches past its advance.
constexpr qreal overhangAllowance = 0.5;
// Where the line of text before a span goes: far above anything drawn or hit.
constexpr qreal contextLineY = -1.0e6;

// Glyphs of the text as a line counts its columns before shaping.
int columnsOf(QStringView text)
{
    return int(text.size() -
               std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); }));
}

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

} // namespace

ParagraphMeasurer::ParagraphMeasurer(const QAbstractTextDocumentLayout& owner,
                                     const LayoutSetup& setup, LongParagraphs& longParagraphs,
                                     TableCopies& tables)
    : owner(owner), setup(setup), longParagraphs(longParagraphs), tables(tables)
{
}

ParagraphMeasurer::LaidOut ParagraphMeasurer::layOut(const QTextBlock& block, Purpose purpose) const
{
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
            text, text.isEmpty() ? block.charFormat().font() : setup.font, owner.paintDevice());
        FormatRanges formats(purpose);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = fragment.position() - block.position();
            formats.add(from, QStringView(text).mid(from, fragment.length()),
                        fragment.charFormat());
        }
        laidOut.owned->setFormats(formats.ranges());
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

ParagraphMeasurer::LinedUp ParagraphMeasurer::breakIntoLines(QTextLayout* layout,
                                                             const QTextBlock& block,
                                                             bool paragraphStart, Purpose purpose,
                                                             const Context& context) const
{
    const QTextBlockFormat format = block.blockFormat();
    const bool drawing = purpose == Purpose::Drawing;
    laidOutCharacters += layout->text().size();
    LinedUp lined;
    const Qt::LayoutDirection direction = block.textDirection();
    QTextOption option = owner.document()->defaultTextOption();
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
    const qreal width = setup.contentWidth() - left - right;

    qreal y = 0;
    layout->beginLayout();
    if (context.before > 0) {
        QTextLine line = layout->createLine();
        line.setNumColumns(columnsOf(QStringView(layout->text()).left(context.before)));
        line.setPosition(QPointF(0, contextLineY));
        lined.firstLine = 1;
        lined.contextHeld = line.textLength() == context.before;
    }
    for (bool first = paragraphStart; lined.contextHeld; first = false) {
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
        if (context.spanEnd >= 0 && line.textStart() + line.textLength() >= context.spanEnd) {
            break;
        }
    }
    layout->endLayout();
    return lined;
}

qreal ParagraphMeasurer::gapBefore(const QTextBlock& block)
{
    const qreal top = block.blockFormat().topMargin();
    const QTextBlock previous = block.previous();
    return previous.isValid() ? qMax(top, previous.blockFormat().bottomMargin()) : top;
}

ParagraphMeasurer::Measured ParagraphMeasurer::measure(const QTextBlock& block, int number,
                                                       int unchangedUpTo,
                                                       const QDeadlineTimer& deadline,
                                                       const InsertedText::Paragraph* inserted)
{
    if (!block.isVisible()) {
        return {0, 0};
    }
    ++measuredParagraphs;
    if (QTextFrame* frame = tables.holding(block)) {
        // The frame is as high as Qt lays it out, and all of it lies in its first paragraph.
        if (block.position() != frame->firstPosition()) {
            return {0, -1.0f};
        }
        const TableCopies::Copy& copy =
            tables.of(frame, setup.font, setup.pageWidth < 0 ? -1 : setup.contentWidth());
        widestSoFar = std::max<double>(widestSoFar, copy.width);
        return {copy.height, -1.0f};
    }
    if (laidOutInPieces(block)) {
        LongParagraphs::Paragraph paragraph = longParagraphs.reuse(block, unchangedUpTo);
        qreal widestLine = 0;
        const Extension extension = extend(block, paragraph, &widestLine, deadline);
        if (extension != Extension::HoldsObjects) {
            widestSoFar = std::max<double>(widestSoFar, widestLine);
            paragraph.length = block.length() - 1;
            paragraph.blockFormat = block.blockFormatIndex();
            const bool complete = extension == Extension::Complete;
            // Until it is complete, the paragraph ends where its lines are known.
            const double height = complete ? paragraph.height : paragraph.tops.back();
            longParagraphs.keep(number, std::move(paragraph));
            return {gapBefore(block) + height, -1.0f, complete};
        }
    }
    longParagraphs.forget(number);
    Advanced advanced;
    if (!measureByAdvances(block, inserted, &advanced)) {
        const LaidOut laidOut = layOut(block, Purpose::Measuring);
        advanced = {laidOut.height, laidOut.oneLineWidth, laidOut.widestLine};
    }
    widestSoFar = std::max<double>(widestSoFar, advanced.widestLine);
    return {gapBefore(block) + advanced.height, advanced.oneLineWidth};
}

bool ParagraphMeasurer::laidOutInPieces(const QTextBlock& block) const
{
    return block.length() > LongParagraphs::longLength && setup.pageWidth >= 0 &&
           !block.blockFormat().nonBreakableLines();
}

// A line breaks where the text from its start says, whatever follows the next break: so
// laying out from the start of the last line on finds the same lines as the whole paragraph.
// A piece that ends before the paragraph does may cut its last line short; that line is laid
// out again with the next piece. Past the deadline, the rest waits for the next call.
ParagraphMeasurer::Extension ParagraphMeasurer::extend(const QTextBlock& block,
                                                       LongParagraphs::Paragraph& paragraph,
                                                       qreal* widestLine,
                                                       const QDeadlineTimer& deadline)
{
    const int length = block.length() - 1;
    int piece = pieceLength;
    // Measuring in slices goes on from the fragments met before, not from an end.
    LongParagraphs::FragmentWalk walk =
        LongParagraphs::markBefore(block, paragraph, paragraph.starts.back());
    for (;;) {
        const int from = paragraph.starts.back();
        const double top = paragraph.tops.back();
        // Pieces end where Qt's script items do: only the text before a piece can cut one.
        const LongParagraphs::Span around =
            LongParagraphs::itemsAround(block, from, std::min(length, from + piece), walk);
        const int to = around.to;
        LongParagraphs::TextPiece text = LongParagraphs::pieceOf(block, from, to, false, &walk);
        if (text.holdsObjects) {
            return Extension::HoldsObjects;
        }
        LongParagraphs::markWalk(paragraph, walk);
        // Where every glyph is the font's own, all items are as high as it wherever they are
        // cut. The text before the piece was read with the pieces before it.
        const int beyondLatin1 = text.lastBeyondLatin1();
        const bool ownGlyphs = beyondLatin1 < 0 && paragraph.lastBeyondLatin1 < around.from;
        if (beyondLatin1 >= 0) {
            paragraph.lastBeyondLatin1 = from + beyondLatin1;
        }
        if (ownGlyphs) {
            text.runStarts.clear();
        } else if (around.from < from) {
            LongParagraphs::FragmentWalk before =
                LongParagraphs::markBefore(block, paragraph, around.from);
            text = LongParagraphs::pieceOf(block, around.from, to, false,
                                           before.start >= 0 ? &before : nullptr);
        }
        const Context context{from - (ownGlyphs ? from : around.from), -1};
        auto pieceLayout =
            std::make_unique<LongParagraphs::PieceLayout>(text, setup.font, owner.paintDevice());
        LinedUp lined =
            breakIntoLines(pieceLayout->layout(), block, from == 0, Purpose::Measuring, context);
        if (!lined.contextHeld) {
            // A word broken where it did not fit: no line laid out from the item's start ends
            // there, so the piece goes without the text before it.
            pieceLayout = std::make_unique<LongParagraphs::PieceLayout>(
                text.mid(context.before, to - from), setup.font, owner.paintDevice());
            lined = breakIntoLines(pieceLayout->layout(), block, false, Purpose::Measuring);
        }
        const QTextLayout& layout = *pieceLayout->layout();
        const int layoutStart = from - (lined.firstLine > 0 ? context.before : 0);
        *widestLine = std::max(*widestLine, lined.widestLine);
        const bool complete = to == length;
        const int lines = layout.lineCount();
        if (!complete && lines - lined.firstLine < 2) {
            piece *= 2;
            continue;
        }
        paragraph.starts.pop_back();
        paragraph.tops.pop_back();
        for (int i = lined.firstLine; i < lines; ++i) {
            const QTextLine line = layout.lineAt(i);
            paragraph.starts.push_back(layoutStart + line.textStart());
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

// Most game output is one line of Latin text in one font: its width is the sum of its
// characters' advances, and no layout is needed to know that it fits.
bool ParagraphMeasurer::sumAdvances(const QTextBlock& block,
                                    const InsertedText::Paragraph* inserted,
                                    const AdvanceTable** table, qint64* width)
{
    const bool designMetrics = owner.document()->useDesignMetrics();
    auto add = [&](const AdvanceTable* own, const QChar* text, int length) {
        if (!own || (*table && own != *table)) {
            return false;
        }
        *table = own;
        const qint64 advances = own->width(text, length);
        *width += advances;
        return advances >= 0;
    };
    if (inserted) {
        for (int i = 0; i < inserted->spanCount; ++i) {
            const InsertedText::Span& span = inserted->spans[i];
            if (!add(advanceTables.forRendererFormat(span.formatKey, *span.format, setup.font,
                                                     designMetrics),
                     span.text.data(), int(span.text.size()))) {
                return false;
            }
        }
        return true;
    }
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QString text = fragment.text();
        if (!add(advanceTables.forFormat(fragment.charFormatIndex(), fragment.charFormat(),
                                         designMetrics),
                 text.constData(), text.size())) {
            return false;
        }
    }
    return true;
}

bool ParagraphMeasurer::measureByAdvances(const QTextBlock& block,
                                          const InsertedText::Paragraph* inserted,
                                          Advanced* measured)
{
    const AdvanceTable* table = nullptr;
    qint64 textWidth = 0;
    if (!sumAdvances(block, inserted, &table, &textWidth)) {
        return false;
    }
    if (!table) {
        table = advanceTables.forFont(FormatRanges::sizingFont(block.charFormat()),
                                      owner.document()->useDesignMetrics());
        if (!table) {
            return false;
        }
    }
    const QTextBlockFormat format = block.blockFormat();
    const qreal margins = format.leftMargin() + format.rightMargin() + blockIndent(block, format) +
                          format.textIndent();
    const qint64 neededWidth = textWidth + table->overhang();
    if (setup.pageWidth >= 0 &&
        neededWidth >= qRound((setup.contentWidth() - margins) * gridPerPixel)) {
        return measureWrapped(block, inserted, *table, measured);
    }
    measured->height =
        std::max(format.lineHeight(table->lineSpacing(), scaling()), table->lineHeight());
    measured->oneLineWidth = float(margins + neededWidth / gridPerPixel);
    measured->widestLine = margins + textWidth / gridPerPixel;
    return true;
}

// Lines follow each other as breakIntoLines places them, all as high as the font's.
bool ParagraphMeasurer::measureWrapped(const QTextBlock& block,
                                       const InsertedText::Paragraph* inserted,
                                       const AdvanceTable& table, Advanced* measured)
{
    const QTextBlockFormat format = block.blockFormat();
    const QTextOption::WrapMode wrap = owner.document()->defaultTextOption().wrapMode();
    if (format.nonBreakableLines() || block.textDirection() != Qt::LeftToRight ||
        (wrap != QTextOption::WrapAtWordBoundaryOrAnywhere && wrap != QTextOption::WordWrap)) {
        return false;
    }
    QString text;
    if (inserted) {
        for (int i = 0; i < inserted->spanCount; ++i) {
            text += inserted->spans[i].text;
        }
    } else {
        text = block.text();
    }
    const qreal margins = format.leftMargin() + format.rightMargin() + blockIndent(block, format);
    const qreal width = setup.contentWidth() - margins;
    // As the toolkit's line takes its width: cut to its grid, not rounded.
    auto onGrid = [](qreal pixels) { return qint64(std::max<qreal>(0, pixels) * gridPerPixel); };
    const WrappedLines::Lines lines =
        WrappedLines::of(text, table, onGrid(width - format.textIndent()), onGrid(width));
    if (!lines.known) {
        return false;
    }
    const qreal spacing = format.lineHeight(table.lineSpacing(), scaling());
    const qreal above = (lines.count - 1) * spacing;
    measured->height = std::max(above + table.lineHeight(), above + spacing);
    measured->oneLineWidth = -1.0f;
    measured->widestLine =
        std::min(setup.contentWidth(), margins + format.textIndent() + lines.widest / gridPerPixel);
    return true;
}

qreal ParagraphMeasurer::oneLineHeight(const QFont& font)
{
    if (const AdvanceTable* table =
            advanceTables.forFont(font, owner.document()->useDesignMetrics())) {
        return std::max(table->lineSpacing(), table->lineHeight());
    }
    return QFontMetricsF(font).lineSpacing();
}

qreal ParagraphMeasurer::scaling() const
{
    return owner.paintDevice() ? owner.paintDevice()->logicalDpiY() / defaultDotsPerInch : 1;
}
