#pragma once

#include <QByteArray>

// The rich-text engine takes time that grows with the square of two things: how deep
// elements nest, and how long a word runs without a place to break. A small page can take
// minutes that way; news past these bounds is not shown.
namespace NewsShape {

constexpr int maxDepth = 256;
constexpr int maxWordLength = 2000;

// Whether elements of the HTML fragment nest no deeper than maxDepth, and no run of its text
// without white space is longer than maxWordLength. Elements whose end tag may be left out
// do not count towards the depth.
bool isShowable(const QByteArray& html);

} // namespace NewsShape
