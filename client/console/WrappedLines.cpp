#include "console/WrappedLines.h"

#include "console/AdvanceTable.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The overhang is measured from the font's metrics and rounded; the toolkit's own bearing may
// come out one step larger.
constexpr qint64 roundingSlack = 1;

} // namespace

// As the toolkit does: spaces before a word count once the word is on the line, spaces at the
// end of a line hang past it, and the first word of a line goes on it whatever its width.
WrappedLines::Lines WrappedLines::of(const QString& text, const AdvanceTable& table,
                                     qint64 firstLineWidth, qint64 lineWidth)
{
    const qint64 ink = table.overhang() + roundingSlack;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    const QChar* characters = text.constData();
    const int length = text.size();

    Lines lines;
    lines.count = 1;
    qint64 limit = firstLineWidth;
    qint64 onLine = 0;
    qint64 spaces = 0;
    bool lineHoldsText = false;
    int position = 0;
    while (position < length) {
        int end = position;
        if (characters[position] == QLatin1Char(' ')) {
            while (end < length && characters[end] == QLatin1Char(' ')) {
                ++end;
            }
            spaces += table.width(characters + position, end - position);
            if (spaces >= limit) {
                return {};
            }
            position = end;
            continue;
        }
        // A word runs to the next space or the next place a line may break.
        breaks.setPosition(position);
        int nextBreak = breaks.toNextBoundary();
        if (nextBreak < 0) {
            nextBreak = length;
        }
        end = position + 1;
        while (end < length && end < nextBreak && characters[end] != QLatin1Char(' ')) {
            ++end;
        }
        const qint64 word = table.width(characters + position, end - position);
        const qint64 extended = onLine + spaces + word;
        if (!lineHoldsText || extended + ink <= limit) {
            onLine = extended;
            lineHoldsText = true;
        } else if (extended > limit) {
            lines.widest = std::max(lines.widest, onLine);
            ++lines.count;
            limit = lineWidth;
            onLine = word;
        } else {
            return {};
        }
        spaces = 0;
        if (onLine + ink > limit) {
            return {};
        }
        position = end;
    }
    lines.widest = std::max(lines.widest, onLine);
    lines.known = true;
    return lines;
}
