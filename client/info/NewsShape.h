#pragma once

#include <QByteArray>

// The rich-text engine takes time that grows with the square of two things: how deep
// elements nest, and how long a word runs without a place to break. A small page can take
// minutes that way. Table cells are dear too, if only one by one. News past these bounds is
// not shown.
namespace NewsShape {

constexpr int maxDepth = 256;
constexpr int maxWordLength = 2000;
constexpr int maxTableCells = 2000;

// Whether elements of the HTML fragment nest no deeper than maxDepth, no run of its text
// without white space is longer than maxWordLength, and its tables hold no more than
// maxTableCells cells. Elements whose end tag may be left out
// do not count towards the depth.
bool isShowable(const QByteArray& html);

} // namespace NewsShape
