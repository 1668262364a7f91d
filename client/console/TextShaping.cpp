/*
 * Decides code point by code point whether text needs shaping, and clears Qt's PreferNoShaping
 * flag on fonts and formats. neededFor() joins surrogate pairs and stops at the first code point
 * that needsShaping() accepts; that goes from cheap range tests to Unicode category and script
 * lookups.
 */
#include "console/TextShaping.h"

#include <QChar>
#include <QTextCharFormat>

namespace {

// Below the combining marks every character looks the same shaped or not.
constexpr char16_t firstShapingCandidate = 0x0300;
constexpr char32_t hangulSyllablesStart = 0xac00;
constexpr char32_t hangulSyllablesEnd = 0xd7a3;
constexpr char32_t hangulCompatibilityStart = 0x3130;
constexpr char32_t hangulCompatibilityEnd = 0x318f;

struct Range
{
    char32_t first;
    char32_t last;
};

constexpr Range alwaysShaped[] = {
    {0x200c, 0x200d},   // zero-width non-joiner and joiner
    {0xfe00, 0xfe0f},   // variation selectors
    {0x1f1e6, 0x1f1ff}, // regional indicators: flags
    {0x1f3fb, 0x1f3ff}, // emoji skin tones
    {0xe0020, 0xe007f}, // tags: flags of regions
    {0xe0100, 0xe01ef}, // variation selectors supplement
};

// Scripts whose letters stand alone; Hangul only in its precomposed syllables and letters.
bool standsAlone(QChar::Script script, char32_t codePoint)
{
    switch (script) {
    case QChar::Script_Unknown:
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
        return true;
    case QChar::Script_Hangul:
        // U+D55C is a whole syllable and stands alone. A conjoining letter such as U+1100 is in
        // neither range and gets shaped, since it combines with its neighbours.
        return (codePoint >= hangulSyllablesStart && codePoint <= hangulSyllablesEnd) ||
               (codePoint >= hangulCompatibilityStart && codePoint <= hangulCompatibilityEnd);
    // A script not listed counts as needing shaping: a wrong guess this way costs time, not
    // correct glyphs.
    default:
        return false;
    }
}

} // namespace

bool TextShaping::needsShaping(char32_t codePoint)
{
    if (codePoint < firstShapingCandidate) {
        return false;
    }
    // These must be tested before the script: skin tones and regional indicators are of script
    // Common, which standsAlone() accepts.
    for (const Range& range : alwaysShaped) {
        if (codePoint >= range.first && codePoint <= range.last) {
            return true;
        }
    }
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return !standsAlone(QChar::script(codePoint), codePoint);
    }
}

bool TextShaping::neededFor(QStringView text)
{
    const int length = int(text.size());
    for (int at = 0; at < length; ++at) {
        const QChar c = text[at];
        if (c.unicode() < firstShapingCandidate) {
            continue;
        }
        char32_t codePoint = c.unicode();
        // U+1F1E9 arrives as 0xd83c 0xdde9 and is joined here; the increment steps over the low
        // half. An unpaired half is judged as it is.
        if (c.isHighSurrogate() && at + 1 < length && text[at + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, text[++at]);
        }
        if (needsShaping(codePoint)) {
            return true;
        }
    }
    return false;
}

QFont TextShaping::shapingFont(const QFont& font)
{
    QFont shaped = font;
    shaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    return shaped;
}

void TextShaping::shapeIn(QTextCharFormat& format)
{
    // The strategy is written even if the format had none, when it reads as 0; the format then
    // overrides a PreferNoShaping in the document's font.
    format.setFontStyleStrategy(
        QFont::StyleStrategy(format.fontStyleStrategy() & ~QFont::PreferNoShaping));
}
