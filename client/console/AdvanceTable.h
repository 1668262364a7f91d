#pragma once

#include <QFont>

#include <vector>

class QTextLine;

// Distance from one line of a paragraph to the next, as the layout rounds it.
qreal lineSpacing(const QTextLine& line);

// Widths of the characters of one font, for measuring a line of simple text without laying it
// out. Without text shaping and kerning, a line is exactly as wide as the sum of its
// characters' own advances; only the characters that the font itself holds and that need no
// shaping in any case are in the table.
class AdvanceTable
{
public:
    // Whether the layout measures text in this font by plain advances.
    static bool suits(const QFont& font, bool designMetrics);

    explicit AdvanceTable(const QFont& font);

    const QFont& font() const { return tableFont; }
    // Height of one line of text in this font, and the distance to the next line.
    qreal lineHeight() const { return oneLineHeight; }
    qreal lineSpacing() const { return oneLineSpacing; }
    // Width in 1/64 pixel, or -1 when the text holds a character the table does not know.
    qint64 width(const QChar* text, int length) const;
    // How far, in 1/64 pixel, the ink of any known character reaches past its advance. A line
    // breaks when its last glyph's ink would cross the edge, not only its advance.
    qint32 overhang() const { return widestOverhang; }

private:
    QFont tableFont;
    qreal oneLineHeight = 0;
    qreal oneLineSpacing = 0;
    qint32 widestOverhang = 0;
    std::vector<qint32> advances;
};
