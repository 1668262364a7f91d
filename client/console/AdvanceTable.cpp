/*
 * Builds, once per font, an array of advances indexed by character code, so that measuring a text
 * takes one lookup and one addition per character. The constructor also lays out a sample line to
 * take height and spacing from the real layout. suits() has to hold for the font first; otherwise
 * the sums need not match the layout.
 */
#include "console/AdvanceTable.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

qreal lineSpacing(const QTextLine& line)
{
    // Rounded up: 11.2 + 3.1 + 0 gives 15.
    return qCeil(line.ascent() + line.descent() + line.leading());
}

namespace {

// Latin letters, digits and punctuation: no shaping, no combining marks, no right-to-left.
constexpr char16_t tableEnd = 0x0250;
constexpr char16_t printableStart = 0x20;
// Controls, and the no-break space that ends them, which is shaped as a space.
constexpr char16_t controlStart = 0x7f;
constexpr char16_t controlEnd = 0xa0;
// Invisible unless a line breaks at it.
constexpr char16_t softHyphen = 0xad;
constexpr qint32 unknown = -1;
constexpr qreal fixedPointScale = 64;

bool measurable(char16_t c)
{
    return c >= printableStart && c < tableEnd && !(c >= controlStart && c <= controlEnd) &&
           c != softHyphen;
}

} // namespace

bool AdvanceTable::suits(const QFont& font, bool designMetrics)
{
    // Each condition rules out something that makes a line differ from the sum of its characters:
    // spacing adds to the advances, small capitals swap glyphs.
    return !designMetrics && (font.styleStrategy() & QFont::PreferNoShaping) && !font.kerning() &&
           font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
           font.capitalization() == QFont::MixedCase;
}

AdvanceTable::AdvanceTable(const QFont& font) : tableFont(font), advances(tableEnd, unknown)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QFontMetricsF metrics(font);
    for (char16_t c = printableStart; c < tableEnd; ++c) {
        if (measurable(c) && raw.supportsCharacter(QChar(c))) {
            // 7.25 pixels become 464; whole numbers add up without drift.
            advances[c] = qRound(metrics.horizontalAdvance(QChar(c)) * fixedPointScale);
            // The bearing is negative where ink passes the advance, hence the sign.
            widestOverhang = std::max(
                widestOverhang, qint32(qRound(-metrics.rightBearing(QChar(c)) * fixedPointScale)));
        }
    }
    QTextLayout sample(QStringLiteral("x"), font);
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    sample.endLayout();
    oneLineHeight = line.height();
    oneLineSpacing = ::lineSpacing(line);
}

qint64 AdvanceTable::width(const QChar* text, int length) const
{
    qint64 sum = 0;
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        const qint32 advance = c < tableEnd ? advances[c] : unknown;
        if (advance == unknown) {
            return -1;
        }
        sum += advance;
    }
    return sum;
}
