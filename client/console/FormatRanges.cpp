#include "console/FormatRanges.h"

#include "console/TextShaping.h"

#include <QTextCharFormat>

#include <algorithm>

namespace {

constexpr char16_t latin1End = 0xff;

// Text that every font holds and that needs no shaping across runs. Around other characters
// the toolkit chooses fonts to stand in, and lines' heights, run by run: runs are kept apart
// there, as in the paragraph's own layout.
bool isLatin1Only(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= latin1End; });
}

} // namespace

QFont FormatRanges::sizingFont(const QTextCharFormat& format)
{
    QFont font = format.font();
    if (font.underline() || font.overline() || font.strikeOut()) {
        font.setUnderline(false);
        font.setOverline(false);
        font.setStrikeOut(false);
    }
    return font;
}

void FormatRanges::add(int start, QStringView text, const QTextCharFormat& format)
{
    const int length = int(text.size());
    if (!shaping && TextShaping::neededFor(text)) {
        shaping = true;
        for (QTextLayout::FormatRange& range : built) {
            TextShaping::shapeIn(range.format);
        }
        extendable = false;
    }
    if (purpose == Purpose::Drawing) {
        // The document works the size of a heading into the font; a layout of its own would
        // take an unset size from its own font, and apply the heading's adjustment again.
        QTextCharFormat own = format;
        const QFont font = own.font();
        own.clearProperty(QTextFormat::FontSizeAdjustment);
        own.setFont(font);
        if (shaping) {
            TextShaping::shapeIn(own);
        }
        built.append({start, length, own});
        return;
    }
    // What decides the size of the text, without colours and lines: runs of one font and of
    // Latin text become one range, which the layout breaks into lines much faster than many
    // coloured ones.
    if (format.hasProperty(QTextFormat::TextVerticalAlignment)) {
        QTextCharFormat raised = format;
        if (shaping) {
            TextShaping::shapeIn(raised);
        }
        built.append({start, length, raised});
        extendable = false;
        return;
    }
    const QFont font = shaping ? TextShaping::shapingFont(sizingFont(format)) : sizingFont(format);
    // Qt shapes each fragment by itself: runs are measured as one only where no kerning or
    // ligature could join the letters on both sides of their boundary.
    const bool latin =
        isLatin1Only(text) && !font.kerning() && (font.styleStrategy() & QFont::PreferNoShaping);
    if (extendable && latin && built.last().format.font() == font) {
        built.last().length += length;
        return;
    }
    QTextCharFormat sized;
    sized.setFont(font);
    built.append({start, length, sized});
    extendable = latin;
}
