#pragma once

#include "console/LayoutCache.h"
#include "console/ParagraphMeasurer.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

class ConsolePainter;
class QTextFrame;

// Lays the console's document out as one column of paragraphs.
//
// The toolkit's own layout keeps a text layout for every paragraph it has ever laid out, which
// in a long session costs more memory than the text itself. This one remembers only where each
// paragraph ends and how wide it must be to stay on one line, and keeps text layouts just for
// the paragraphs around the view. A new window width reflows only the paragraphs it can change,
// and after a new font or width what is not in view is measured in slices between events.
//
// Frames inside the document, such as tables, are laid out by Qt's own layout.
class ConsoleLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT

public:
    explicit ConsoleLayout(QTextDocument* document);
    ~ConsoleLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // The link under a point of the document, or an empty text; the answer Qt's anchorAt gives,
    // without its walk through every paragraph above the point.
    QString linkAt(const QPointF& point) const;

    // Characters put through a text layout so far, to measure or to draw, and paragraphs
    // measured.
    qint64 charactersLaidOut() const { return measurer.charactersLaidOut(); }
    qint64 paragraphsMeasured() const { return measurer.paragraphsMeasured(); }
    // Whether every paragraph is measured for the current font and width.
    bool settled() const;
    // What the edit the renderer is about to end inserted, or null once it has ended. New
    // paragraphs are measured from it.
    void expectInserted(const InsertedText* text) { inserted = text; }
    // The paragraph at the top of the view and the view's height, for a new font or width
    // about to come: from there down the view is measured before it is drawn. Without it
    // (a paragraph of -1), the view is taken to be where it was drawn last.
    void setView(int topParagraph, qreal height)
    {
        viewTop = topParagraph;
        viewHeight = height;
    }

    // Where text lies, for screen readers and magnifiers: answered from this layout's own
    // lines, also inside long paragraphs, in document coordinates, at the cost of finding one
    // paragraph (logarithmic in their number) and laying out at most one run of its lines.
    //
    // The line that holds a position: its first position and the position after it.
    struct LineSpan
    {
        int start = 0;
        int end = 0;
    };
    LineSpan lineSpanAt(int position) const;
    // The box of the character at the position, as high as its font; empty when there is none.
    QRectF characterRect(int position) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    using Measured = ParagraphIndex::Measured;
    using Purpose = ParagraphMeasurer::Purpose;
    using LaidOut = ParagraphMeasurer::LaidOut;

    using FragmentWalk = LongParagraphs::FragmentWalk;
    using LongParagraph = LongParagraphs::Paragraph;
    using TextPiece = LongParagraphs::TextPiece;

    // A laid-out line that holds a position, where its layout lies and where its text starts.
    struct LineHolding
    {
        QTextLine line;
        QPointF origin;
        int textStart = 0;
    };
    LineHolding lineHolding(int position) const;

    const TableCopies::Copy& frameCopy(QTextFrame* frame) const;
    QPointF frameCopyOrigin(QTextFrame* frame, const TableCopies::Copy& copy) const;

    void measureAll();
    void relayout(bool widthOnly, qreal heightRatio);
    void measureView();
    int measureStale(int first, int end, qint64 budgetNanos, bool inTime);
    void measureNextSlice();
    void measureRange(const QTextBlock& first, const QTextBlock& last, int unchangedUpTo);

    QPointF textOrigin(const QTextBlock& block) const;
    void drawBlock(const ConsolePainter& drawing, const QTextBlock& block,
                   const QRectF& clip) const;
    // A position in the document, and the layout of the console's own it was found in.
    struct Hit
    {
        int position = -1;
        const QTextLayout* layout = nullptr;
        int layoutStart = 0;
    };
    Hit hitAt(const QPointF& point, Qt::HitTestAccuracy accuracy) const;

    LayoutSetup setup;
    ParagraphIndex index;
    LongParagraphs longParagraphs;
    mutable TableCopies tableCopies;
    ParagraphMeasurer measurer;
    mutable LayoutCache layoutCache;
    const InsertedText* inserted = nullptr;
    QTimer sliceTimer;
    // The paragraphs drawn last: those in view.
    mutable int drawnFirst = 0;
    mutable qreal drawnHeight = 0;
    int viewTop = -1;
    qreal viewHeight = 0;
};
