#pragma once

#include <QString>

class AdvanceTable;

// Where the toolkit breaks a paragraph of simple text in one font into lines, found from its
// characters' advances and the places Unicode lets a line break at, without laying it out.
//
// The toolkit breaks before a word whose last glyph's ink would cross the line's edge. The ink
// is not in the advances, so a word that ends within the font's widest overhang of the edge
// leaves the answer open; so does a word wider than a line, which the toolkit breaks anywhere.
// Then nothing is known, and the paragraph needs a layout.
class WrappedLines
{
public:
    struct Lines
    {
        bool known = false;
        int count = 0;
        // The widest line without its trailing spaces, in 1/64 pixel.
        qint64 widest = 0;
    };

    // Widths in 1/64 pixel, as the toolkit truncates them; the first line may be narrower.
    static Lines of(const QString& text, const AdvanceTable& table, qint64 firstLineWidth,
                    qint64 lineWidth);
};
