/*
 * Paints text whose lines are already laid out, and turns points back into positions in it. A
 * paragraph may come as several layouts, each holding its text from `layoutStart` on, so
 * selections and the cursor are first made relative to the layout. The list marker goes with the
 * layout that holds the paragraph's start, the trailing rule with the one that reaches its end.
 * Background, marker, text, cursor and rule are painted in that order, later ones over earlier
 * ones. The hit test needs no painter.
 */
#include "console/ConsolePainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextList>

namespace {

// Bullets are a little larger than the x-height of their font.
constexpr qreal bulletToXHeight = 1.2;

using PaintContext = QAbstractTextDocumentLayout::PaintContext;

// Selections of the paint context that touch the layout of the block's text from
// `layoutStart` on, relative to that.
QVector<QTextLayout::FormatRange> selectionsIn(const QTextBlock& block, const QTextLayout& layout,
                                               const PaintContext& context, int layoutStart)
{
    QVector<QTextLayout::FormatRange> ranges;
    // For a block at 100 and a layout from 40 on this is 140, so a selection from 150 to 160
    // becomes 10 to 20.
    const int start = block.position() + layoutStart;
    // The block's length counts its separator too, so a selection of nothing but the paragraph's
    // end still gives a range.
    const int length = block.length() - layoutStart;
    for (const QAbstractTextDocumentLayout::Selection& selection : context.selections) {
        const int from = selection.cursor.selectionStart() - start;
        const int to = selection.cursor.selectionEnd() - start;
        // The range is not cut to the layout: a selection that began in an earlier paragraph keeps
        // a negative start.
        if (from < length && to > 0 && to > from) {
            ranges.append({from, to - from, selection.format});
        } else if (!selection.cursor.hasSelection() &&
                   selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(selection.cursor.position())) {
            // A full-width selection without text stands for the line its cursor is in, so it
            // borrows that line's range.
            const QTextLine line = layout.lineForTextPosition(selection.cursor.position() - start);
            if (line.isValid()) {
                ranges.append({line.textStart(), line.textLength(), selection.format});
            }
        }
    }
    return ranges;
}

} // namespace

// Draws a layout of the paragraph's text from `layoutStart` on.
void ConsolePainter::drawLayout(const QTextBlock& block, const QTextLayout& layout,
                                const QPointF& origin, int layoutStart, qreal backgroundRight,
                                int firstLine) const
{
    // Text after the last line is only there to be laid out with it.
    const int lines = layout.lineCount();
    const QTextLine lastLine = lines > 0 ? layout.lineAt(lines - 1) : QTextLine();
    const int laidOutEnd =
        lastLine.isValid() ? lastLine.textStart() + lastLine.textLength() : layout.text().size();
    // The 1 is the paragraph separator. In a block of length 101, a layout from 60 on whose lines
    // cover 40 characters reaches 100 and is the last; one whose lines cover 30 is not.
    const bool lastLayout = layoutStart + laidOutEnd >= block.length() - 1;
    QRectF bounds;
    if (firstLine == 0) {
        bounds = layout.boundingRect();
    } else {
        for (int i = firstLine; i < lines; ++i) {
            const QTextLine line = layout.lineAt(i);
            // Text that cannot be broken may reach past the line's width, and the background has
            // to cover it.
            bounds |= QRectF(line.x(), line.y(), std::max(line.width(), line.naturalTextWidth()),
                             line.height());
        }
    }
    bounds.translate(origin);
    const QTextBlockFormat format = block.blockFormat();
    const QBrush background = format.background();
    if (background.style() != Qt::NoBrush) {
        if (backgroundRight >= 0) {
            // The trailing rule takes its middle from the same bounds, so it is centred on the
            // widened background, not on the text.
            bounds.setRight(backgroundRight);
        }
        painter->fillRect(bounds, background);
    }
    const QPen pen = painter->pen();
    // Set before the list marker is drawn, which falls back to this pen's color.
    painter->setPen(context.palette.color(QPalette::Text));
    if (block.textList() && layoutStart == 0 && firstLine == 0) {
        drawListMarker(block, layout, origin);
    }
    // A text layout draws nothing that lies more than 2^23 pixels down from where the painter
    // starts, which a long session passes: the painter moves to the layout instead.
    painter->save();
    painter->translate(origin);
    // The clip has to move against the painter: with the origin at y 9000, a clip from 9100 to
    // 9400 becomes 100 to 400.
    const QRectF clip = context.clip.isValid() ? context.clip.translated(-origin) : QRectF();
    layout.draw(painter, QPointF(), selectionsIn(block, layout, context, layoutStart), clip);
    const int cursor = context.cursorPosition - block.position() - layoutStart;
    // Where two layouts meet, the position belongs to both. The earlier one leaves it to the
    // later: with lines that end at 50, a cursor at 50 is drawn by the layout that starts there.
    // The last layout also takes the position after its text.
    if (cursor >= 0 && cursor < block.length() - layoutStart &&
        (lastLayout || cursor < laidOutEnd)) {
        layout.drawCursor(painter, QPointF(), cursor, cursorWidth);
    }
    painter->restore();
    if (lastLayout && format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        // A percentage is taken of the bounds' width: 50 % of 400 gives a rule of 200.
        const qreal ruleWidth =
            format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
                .value(bounds.width());
        painter->setPen(background.style() != Qt::NoBrush
                            ? background.color()
                            : context.palette.color(QPalette::Inactive, QPalette::WindowText));
        // A paragraph of length 1 holds just its separator: the rule runs through its middle
        // instead of below the text.
        const qreal y = block.length() == 1 ? bounds.center().y() : bounds.bottom();
        const qreal middle = bounds.center().x();
        painter->drawLine(QLineF(middle - ruleWidth / 2, y, middle + ruleWidth / 2, y));
    }
    painter->setPen(pen);
}

// Sets the marker one space away from the edge where the first line begins, on its left or, in
// right-to-left text, on its right, and on that line's baseline.
void ConsolePainter::drawListMarker(const QTextBlock& block, const QTextLayout& layout,
                                    const QPointF& origin) const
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
        // The mark is centred on half the x-height: an x-height of 10 gives a mark of 12, from 11
        // above the baseline to 1 below it.
        const qreal size = metrics.xHeight() * bulletToXHeight;
        const QRectF mark(rightToLeft ? edge + space : edge - space - size,
                          baseline - metrics.xHeight() / 2 - size / 2, size, size);
        painter->setRenderHint(QPainter::Antialiasing);
        if (style == QTextListFormat::ListSquare) {
            painter->fillRect(mark, color);
        } else {
            // An empty brush fills nothing, which leaves the circle as an outline.
            painter->setBrush(style == QTextListFormat::ListDisc ? QBrush(color) : QBrush());
            painter->drawEllipse(mark);
        }
        break;
    }
    case QTextListFormat::ListStyleUndefined:
        break;
    default: {
        const QString text = block.textList()->itemText(block);
        // Measured so that the text ends at the space: a longer number grows away from the
        // paragraph, not into it.
        const qreal width = metrics.horizontalAdvance(text);
        painter->drawText(QPointF(rightToLeft ? edge + space : edge - space - width, baseline),
                          text);
        break;
    }
    }
    painter->restore();
}

void ConsolePainter::drawDocument(QAbstractTextDocumentLayout* layout, const QPointF& origin) const
{
    // A context of its own, with just the palette and clip: the outer selections and cursor hold
    // positions of the outer document and mean nothing in this one.
    PaintContext own;
    own.palette = context.palette;
    own.clip = context.clip.isValid() ? context.clip.translated(-origin) : QRectF();
    painter->save();
    painter->translate(origin);
    layout->draw(painter, own);
    painter->restore();
}

// Position in the layout's text at the point, relative to the layout; -1 for none.
int ConsolePainter::hitInLayout(const QTextLayout& layout, const QPointF& local,
                                Qt::HitTestAccuracy accuracy)
{
    const bool exact = accuracy == Qt::ExactHit;
    if (layout.lineCount() == 0) {
        return exact ? -1 : 0;
    }
    // Starting from the last line, a point below the text falls to it. A point above the text
    // falls to the first line, as the loop compares with the lines' lower edges alone.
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
        // Right-to-left text starts at its right end: with its start at x 300 and a width of 120,
        // its left edge is 180.
        const bool leftToRight = start <= line.cursorToX(line.textStart() + line.textLength());
        const qreal left = leftToRight ? start : start - line.naturalTextWidth();
        if (local.y() < line.y() || local.y() >= line.y() + line.height() || local.x() < left ||
            local.x() >= left + line.naturalTextWidth()) {
            return -1;
        }
    }
    // An exact hit wants the character under the point, any other the nearest gap between
    // characters, as for placing a cursor.
    return line.xToCursor(local.x(), exact ? QTextLine::CursorOnCharacter
                                           : QTextLine::CursorBetweenCharacters);
}
