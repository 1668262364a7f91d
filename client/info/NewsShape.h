#pragma once

#include "console/EmbeddedResources.h"

#include <QByteArray>

// The rich-text engine takes time that grows with the square of several things: how deep
// elements nest, how long a word runs without a place to break, how many items a list holds;
// tables nested in tables take it longer still with every level. A small page can take
// minutes that way. Table cells are dear too, if only one by one, and a cell spanning many
// columns counts as that many. A length past what any screen shows makes the console's height
// overflow. News past these bounds is not shown.
namespace NewsShape {

constexpr int maxDepth = 256;
constexpr int maxWordLength = 2000;
constexpr int maxTableCells = 1000;
constexpr int maxTableDepth = 3;
constexpr int maxListItems = 500;
constexpr int maxSpan = 64;
// In pixels, points, ems or per cent alike.
constexpr double maxLength = 10000;
// Padding and spacing count in every cell of a table, and a font is drawn at its size.
constexpr double maxCellSpacing = 100;
constexpr double maxFontSize = 100; // pixels or points
constexpr double maxFontEms = 8;
// An image as drawn, per side: drawing a small image large takes as much memory as a large one.
constexpr double maxImageSide = EmbeddedResources::maxImageSide;

// Whether elements of the HTML fragment nest no deeper than maxDepth and tables in tables no
// deeper than maxTableDepth, no run of its text without white space or an element that breaks
// the line is longer than maxWordLength, its tables hold no more than maxTableCells cells, each
// spanning no more than maxSpan rows or columns, its lists no more than maxListItems items in
// all, and no length in its attributes or style sheets is larger than maxLength, no padding or
// spacing larger than maxCellSpacing, no font larger than maxFontSize or maxFontEms, no image
// drawn wider or higher than maxImageSide. Values are read as the rich-text engine reads them:
// after character references, and as its number reading takes them. Elements whose end tag may
// be left out do not count towards the depth.
bool isShowable(const QByteArray& html);

} // namespace NewsShape
