#include "console/LayoutCache.h"

#include "console/ParagraphMeasurer.h"

#include <QAbstractTextDocumentLayout>

#include <algorithm>
#include <memory>

namespace {

// About three screens of paragraphs on a large monitor; scrolling back within them lays
// nothing out again.
constexpr int cachedLayoutCount = 300;
// Layouts of runs of lines kept for drawing.
constexpr int runLayoutCount = 64;
// Paragraphs whose own layout keeps its lines for the text cursor.
constexpr std::size_t ownLinesKept = 32;

} // namespace

LayoutCache::LayoutCache(const QAbstractTextDocumentLayout& owner, const LayoutSetup& setup,
                         const ParagraphMeasurer& measurer)
    : owner(owner), setup(setup), measurer(measurer), layouts(cachedLayoutCount),
      runLayouts(runLayoutCount)
{
}

LayoutCache::~LayoutCache() = default;

const LayoutCache::Run& LayoutCache::runLayout(const QTextBlock& block,
                                               const LongParagraphs::Paragraph& paragraph,
                                               int run) const
{
    const qint64 key = (qint64(block.blockNumber()) << 32) | run;
    if (const Run* known = runLayouts.object(key)) {
        return *known;
    }
    const int firstLine = run * LongParagraphs::linesPerRun;
    const int endLine = firstLine + LongParagraphs::linesPerRun;
    const int from = paragraph.starts[firstLine];
    const bool last = endLine >= int(paragraph.starts.size());
    const int to = last ? block.length() - 1 : paragraph.starts[endLine];
    LongParagraphs::FragmentWalk walk = LongParagraphs::markBefore(block, paragraph, from);
    const LongParagraphs::Span around = LongParagraphs::itemsAround(block, from, to, walk);
    LongParagraphs::TextPiece text = LongParagraphs::pieceOf(block, around.from, around.to, true,
                                                             walk.start >= 0 ? &walk : nullptr);
    // As the run's lines were measured: with the script items around them whole where a font
    // stands in for some of their glyphs.
    const bool ownGlyphs = text.lastBeyondLatin1() < 0;
    if (ownGlyphs) {
        text = text.mid(from - around.from, to - from);
        text.runStarts.clear();
    }
    const int textStart = ownGlyphs ? from : around.from;
    if (!last && textStart + text.text.size() == to) {
        // In the paragraph's own layout the run's last line is followed by another, and the
        // white space it breaks at is no part of it: nothing of it is drawn, its background
        // neither.
        const int lastLineStart = paragraph.starts[endLine - 1] - textStart;
        int length = text.text.size();
        while (length > lastLineStart + 1 && text.text.at(length - 1).isSpace()) {
            --length;
        }
        text.text.truncate(length);
        text.runStarts.erase(std::remove_if(text.runStarts.begin(), text.runStarts.end(),
                                            [length](int start) { return start >= length; }),
                             text.runStarts.end());
        for (QTextLayout::FormatRange& range : text.formats) {
            range.length = std::clamp(length - range.start, 0, range.length);
        }
    }
    auto laidOut = std::make_unique<Run>(text, setup.font, owner.paintDevice());
    laidOut->textStart = textStart;
    const ParagraphMeasurer::Context context{from - textStart, to - textStart};
    ParagraphMeasurer::LinedUp lined = measurer.breakIntoLines(
        laidOut->layout, block, firstLine == 0, ParagraphMeasurer::Purpose::Drawing, context);
    if (!lined.contextHeld) {
        laidOut = std::make_unique<Run>(text.mid(context.before, to - from), setup.font,
                                        owner.paintDevice());
        laidOut->textStart = from;
        lined = measurer.breakIntoLines(laidOut->layout, block, false,
                                        ParagraphMeasurer::Purpose::Drawing);
    }
    laidOut->firstLine = lined.firstLine;
    const Run& kept = *laidOut;
    runLayouts.insert(key, laidOut.release());
    return kept;
}

QTextLayout* LayoutCache::paragraphLayout(const QTextBlock& block) const
{
    const int number = block.blockNumber();
    if (QTextLayout* layout = layouts.object(number)) {
        return layout;
    }
    if (laidOutOwnLayouts.contains(number)) {
        return block.layout();
    }
    ParagraphMeasurer::LaidOut laidOut =
        measurer.layOut(block, ParagraphMeasurer::Purpose::Drawing);
    if (!laidOut.owned) {
        laidOutOwnLayouts.insert(number);
        return laidOut.layout;
    }
    QTextLayout* layout = laidOut.owned.release();
    layouts.insert(number, layout);
    highestCached = std::max(highestCached, number);
    return layout;
}

void LayoutCache::forgetFrom(int blockNumber, int keptRuns)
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
    const QList<qint64> keys = runLayouts.keys();
    for (auto it = withOwnLines.begin(); it != withOwnLines.end();) {
        if (it->block().blockNumber() >= blockNumber) {
            dropOwnLines(it->block());
            it = withOwnLines.erase(it);
        } else {
            ++it;
        }
    }
    const qint64 firstForgotten = (qint64(blockNumber) << 32) | keptRuns;
    for (const qint64 key : keys) {
        if (key >= firstForgotten) {
            runLayouts.remove(key);
        }
    }
    for (auto it = laidOutOwnLayouts.begin(); it != laidOutOwnLayouts.end();) {
        it = *it >= blockNumber ? laidOutOwnLayouts.erase(it) : std::next(it);
    }
}

// The paragraph's own layout without lines, and without the glyphs that finding a position in
// them shaped; paragraphs with images are drawn from it and keep it.
void LayoutCache::dropOwnLines(const QTextBlock& block) const
{
    if (!block.isValid() || laidOutOwnLayouts.contains(block.blockNumber())) {
        return;
    }
    QTextLayout* layout = block.layout();
    if (block.length() > LongParagraphs::longLength) {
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
void LayoutCache::layOutOwnLines(const QTextBlock& block, const QTextBlock& model)
{
    QTextLayout* own = block.layout();
    if (measurer.laidOutInPieces(block) || !block.isVisible()) {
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
        measurer.breakIntoLines(own, block, true, ParagraphMeasurer::Purpose::Measuring);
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
