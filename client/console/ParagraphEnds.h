#pragma once

#include <QChar>
#include <QStringView>

// The characters the document takes for the end of a paragraph, as its cursor does on
// insertion: line ends, the paragraph separator and the marks it keeps at a frame's edges.
inline bool endsParagraph(char16_t u)
{
    constexpr char16_t frameStart = 0xfdd0;
    constexpr char16_t frameEnd = 0xfdd1;
    return u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == frameStart ||
           u == frameEnd;
}

// Walks one insertion as the cursor splits it: `piece` gets each non-empty run of text within
// a paragraph, `end` each paragraph end, CR LF counting as one.
template <typename Piece, typename End>
void splitIntoParagraphs(QStringView text, Piece piece, End end)
{
    const QChar* characters = text.data();
    const int size = int(text.size());
    int from = 0;
    for (int i = 0; i < size; ++i) {
        const char16_t u = characters[i].unicode();
        if (!endsParagraph(u)) {
            continue;
        }
        if (i > from) {
            piece(QStringView(characters + from, i - from));
        }
        end();
        if (u == u'\r' && i + 1 < size && characters[i + 1] == QLatin1Char('\n')) {
            ++i;
        }
        from = i + 1;
    }
    if (size > from) {
        piece(QStringView(characters + from, size - from));
    }
}
