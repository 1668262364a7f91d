#include "console/ConsoleFont.h"

QFont consoleFont()
{
    QFont font(QStringLiteral("Consolas"), 13, 1, false);
    // A monospace font needs no kerning or ligatures; without them a line of game text is
    // measured from its characters' advances alone, many times faster than shaping it. The
    // console's layout shapes the paragraphs that would look wrong without.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}
