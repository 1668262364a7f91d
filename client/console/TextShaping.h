#pragma once

#include <QFont>
#include <QStringView>

class QTextCharFormat;

// Where text in a font without shaping would look wrong: marks that attach to their letter,
// joiners and variation selectors, emoji skin tones, flags and tags, and every script whose
// letters change shape with their neighbours. Such text must be shaped; other text comes out
// in the same glyphs without it, much faster.
class TextShaping
{
public:
    static bool needsShaping(char32_t codePoint);
    static bool neededFor(QStringView text);
    // The font, or the format's, with shaping on.
    static QFont shapingFont(const QFont& font);
    static void shapeIn(QTextCharFormat& format);
};
