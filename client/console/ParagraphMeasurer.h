#pragma once

#include "console/AdvanceTableCache.h"
#include "console/FormatRanges.h"
#include "console/InsertedText.h"
#include "console/LayoutSetup.h"
#include "console/LongParagraphs.h"
#include "console/ParagraphIndex.h"
#include "console/TableCopies.h"

#include <QDeadlineTimer>
#include <QTextLayout>

#include <memory>

class QAbstractTextDocumentLayout;

// Measures the console's paragraphs and breaks them into lines as Qt's own layout would: one
// line of simple text from its characters' advances, other paragraphs in a text layout of
// their own, long ones in pieces, tables as their copies are laid out.
class ParagraphMeasurer
{
public:
    // Steps per pixel of the layout's grid, on which sums and differences of heights are exact.
    static constexpr qreal gridPerPixel = 64;

    // Drawing also keeps the glyphs.
    using Purpose = FormatRanges::Purpose;
    using Measured = ParagraphIndex::Measured;

    // A paragraph in a layout of its own, or in the one the paragraph keeps.
    struct LaidOut
    {
        std::unique_ptr<QTextLayout> owned;
        QTextLayout* layout = nullptr;
        qreal height = 0;
        qreal widestLine = 0;
        float oneLineWidth = 0;
    };

    // What breaking a text into lines found. `firstLine` is the first of the text's own.
    struct LinedUp
    {
        qreal height = 0;
        qreal widestLine = 0;
        int firstLine = 0;
        bool contextHeld = true;
    };

    // Text around a span of the paragraph in its layout, so that the span's script items are
    // cut as in the paragraph's: the text before the span is put on a line of its own out of
    // sight, and the lines stop once they reach `spanEnd`.
    struct Context
    {
        int before;
        int spanEnd;
    };

    ParagraphMeasurer(const QAbstractTextDocumentLayout& owner, const LayoutSetup& setup,
                      LongParagraphs& longParagraphs, TableCopies& tables);

    // The paragraph with this number. The text before `unchangedUpTo` (within the paragraph) is
    // as it was measured; `inserted`, when given, is all of its text as the renderer inserted it.
    Measured measure(const QTextBlock& block, int number, int unchangedUpTo = 0,
                     const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever),
                     const InsertedText::Paragraph* inserted = nullptr);
    LaidOut layOut(const QTextBlock& block, Purpose purpose) const;
    // Breaks the layout's text into lines as the paragraph's own would be, from the top of the
    // layout down; a piece from the middle of a paragraph has no first line of its own.
    LinedUp breakIntoLines(QTextLayout* layout, const QTextBlock& block, bool paragraphStart,
                           Purpose purpose, const Context& context = {0, -1}) const;
    bool laidOutInPieces(const QTextBlock& block) const;
    // Height of a line of game text in the font.
    qreal oneLineHeight(const QFont& font);
    static qreal gapBefore(const QTextBlock& block);

    // The widest line measured since it was set.
    double widest() const { return widestSoFar; }
    void setWidest(double width) { widestSoFar = width; }
    // The document's default font changed.
    void forgetFormats() { advanceTables.forgetFormats(); }
    qint64 charactersLaidOut() const { return laidOutCharacters; }
    qint64 paragraphsMeasured() const { return measuredParagraphs; }

private:
    enum class Extension
    {
        Complete,
        Partial,
        HoldsObjects
    };
    Extension extend(const QTextBlock& block, LongParagraphs::Paragraph& paragraph,
                     qreal* widestLine, const QDeadlineTimer& deadline);
    // The width of the paragraph's text as one line, in 1/64 pixel, and the table it was
    // measured with; false when the text needs a layout.
    bool sumAdvances(const QTextBlock& block, const InsertedText::Paragraph* inserted,
                     const AdvanceTable** table, qint64* width);
    // Simple text measured from its advances: on one line, or wrapped where that is certain.
    struct Advanced
    {
        qreal height = 0;
        float oneLineWidth = -1.0f;
        qreal widestLine = 0;
    };
    bool measureByAdvances(const QTextBlock& block, const InsertedText::Paragraph* inserted,
                           Advanced* measured);
    bool measureWrapped(const QTextBlock& block, const InsertedText::Paragraph* inserted,
                        const AdvanceTable& table, Advanced* measured);
    qreal scaling() const;

    const QAbstractTextDocumentLayout& owner;
    const LayoutSetup& setup;
    LongParagraphs& longParagraphs;
    TableCopies& tables;
    AdvanceTableCache advanceTables;
    double widestSoFar = 0;
    mutable qint64 laidOutCharacters = 0;
    qint64 measuredParagraphs = 0;
};
