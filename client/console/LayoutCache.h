#pragma once

#include "console/LayoutSetup.h"
#include "console/LongParagraphs.h"

#include <QCache>
#include <QSet>
#include <QTextCursor>
#include <QTextLayout>

#include <deque>

class ParagraphMeasurer;
class QAbstractTextDocumentLayout;

// The text layouts the console keeps to draw and to find positions: those of the paragraphs
// around the view, of runs of lines of long paragraphs, and the lines a few paragraphs' own
// layouts keep for the text cursor and accessibility tools.
class LayoutCache
{
public:
    // The lines of a run of a long paragraph, from `firstLine` of a layout of the paragraph's
    // text from `textStart` on.
    struct Run
    {
        Run(const LongParagraphs::TextPiece& text, const QFont& font, QPaintDevice* device)
            : piece(text, font, device), layout(piece.layout())
        {
        }
        LongParagraphs::PieceLayout piece;
        QTextLayout* layout;
        int textStart = 0;
        int firstLine = 0;
    };

    LayoutCache(const QAbstractTextDocumentLayout& owner, const LayoutSetup& setup,
                const ParagraphMeasurer& measurer);
    ~LayoutCache();

    // The layout to draw a paragraph from, laid out the first time it is asked for.
    QTextLayout* paragraphLayout(const QTextBlock& block) const;
    // The lines of one run of a long paragraph, placed below the run's first line.
    const Run& runLayout(const QTextBlock& block, const LongParagraphs::Paragraph& paragraph,
                         int run) const;
    // Forgets what is kept of paragraph `blockNumber` and those after it, except the first
    // `keptRuns` runs of lines of that paragraph.
    void forgetFrom(int blockNumber, int keptRuns = 0);
    // Lines in the paragraph's own layout; like those of `model` when it is valid.
    void layOutOwnLines(const QTextBlock& block, const QTextBlock& model = QTextBlock());

private:
    void dropOwnLines(const QTextBlock& block) const;

    const QAbstractTextDocumentLayout& owner;
    const LayoutSetup& setup;
    const ParagraphMeasurer& measurer;
    mutable QCache<int, QTextLayout> layouts;
    mutable int highestCached = -1;
    // Paragraphs with images are drawn from their own layout; these are laid out as they are.
    mutable QSet<int> laidOutOwnLayouts;
    // By paragraph number and run.
    mutable QCache<qint64, Run> runLayouts;
    std::deque<QTextCursor> withOwnLines;
};
