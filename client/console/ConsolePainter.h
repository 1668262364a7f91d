#pragma once

#include <QAbstractTextDocumentLayout>

class QPainter;
class QTextBlock;
class QTextLayout;

// Draws the console's laid-out text as Qt's own layout would, paragraph by paragraph or run of
// lines by run of lines, with selections, the text cursor, list markers and rules; and finds
// the position under a point of a laid-out text.
class ConsolePainter
{
public:
    ConsolePainter(QPainter* painter, const QAbstractTextDocumentLayout::PaintContext& context,
                   int cursorWidth)
        : painter(painter), context(context), cursorWidth(cursorWidth)
    {
    }

    // Draws a layout of the paragraph's text from `layoutStart` on, placed at `origin`, from its
    // line `firstLine` on: lines before it hold only text around what is drawn. The
    // paragraph's background ends at `backgroundRight`, or with its text when that is negative.
    void drawLayout(const QTextBlock& block, const QTextLayout& layout, const QPointF& origin,
                    int layoutStart, qreal backgroundRight, int firstLine = 0) const;
    // Draws what another document layout holds, such as a copy of a table, placed at `origin`.
    void drawDocument(QAbstractTextDocumentLayout* layout, const QPointF& origin) const;

    // Position in the layout's text at the point, relative to the layout; -1 for none.
    static int hitInLayout(const QTextLayout& layout, const QPointF& local,
                           Qt::HitTestAccuracy accuracy);

private:
    void drawListMarker(const QTextBlock& block, const QTextLayout& layout,
                        const QPointF& origin) const;

    QPainter* painter;
    const QAbstractTextDocumentLayout::PaintContext& context;
    int cursorWidth;
};
