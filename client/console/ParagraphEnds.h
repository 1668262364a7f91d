#pragma once

#include <QChar>

// The characters the document takes for the end of a paragraph, as its cursor does on
// insertion: line ends, the paragraph separator and the marks it keeps at a frame's edges.
inline bool endsParagraph(char16_t u)
{
    constexpr char16_t frameStart = 0xfdd0;
    constexpr char16_t frameEnd = 0xfdd1;
    return u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == frameStart ||
           u == frameEnd;
}
