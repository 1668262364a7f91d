#include "console/InsertedRuns.h"

namespace {

// The marks the document keeps at the edges of a frame.
constexpr char16_t frameStart = 0xfdd0;
constexpr char16_t frameEnd = 0xfdd1;

// The characters the document takes for the end of a paragraph, as its cursor does on
// insertion; CR LF within one insertion is one end.
bool endsParagraph(char16_t u)
{
    return u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == frameStart ||
           u == frameEnd;
}

} // namespace

void InsertedRuns::begin(int position)
{
    clear();
    start = position;
}

void InsertedRuns::add(const QString& text, int formatKey, const QTextCharFormat& format)
{
    if (start >= 0 && !text.isEmpty()) {
        runs.push_back({text, formatKey, format});
    }
}

void InsertedRuns::finish(int position)
{
    if (start < 0) {
        return;
    }
    split();
    const int end =
        paragraphs.empty() ? start : paragraphs.back().position + paragraphs.back().length;
    if (end != position) {
        clear();
    }
}

void InsertedRuns::clear()
{
    start = -1;
    runs.clear();
    pieces.clear();
    paragraphs.clear();
    nextParagraph = 0;
}

void InsertedRuns::split()
{
    // Pieces first, paragraphs pointing into them once the vector no longer moves.
    std::vector<int> firstPieces{0};
    std::vector<int> lengths{0};
    for (const Run& run : runs) {
        const QChar* characters = run.text.constData();
        const int size = run.text.size();
        int from = 0;
        for (int i = 0; i < size; ++i) {
            const char16_t u = characters[i].unicode();
            if (!endsParagraph(u)) {
                continue;
            }
            if (i > from) {
                pieces.push_back(
                    {QStringView(characters + from, i - from), run.formatKey, &run.format});
                lengths.back() += i - from;
            }
            if (u == u'\r' && i + 1 < size && characters[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            from = i + 1;
            firstPieces.push_back(int(pieces.size()));
            lengths.push_back(0);
        }
        if (size > from) {
            pieces.push_back(
                {QStringView(characters + from, size - from), run.formatKey, &run.format});
            lengths.back() += size - from;
        }
    }
    int position = start;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const int first = firstPieces[i];
        const int last = i + 1 < firstPieces.size() ? firstPieces[i + 1] : int(pieces.size());
        paragraphs.push_back({position, lengths[i], pieces.data() + first, last - first});
        // The separator takes one position.
        position += lengths[i] + 1;
    }
}

const InsertedRuns::Paragraph* InsertedRuns::paragraph(int position, int length) const
{
    while (nextParagraph < paragraphs.size() && paragraphs[nextParagraph].position < position) {
        ++nextParagraph;
    }
    if (nextParagraph == paragraphs.size()) {
        return nullptr;
    }
    // Text appended to a paragraph that was there before is not all in the runs: the paragraph
    // starts before them.
    const Paragraph& found = paragraphs[nextParagraph];
    return found.position == position && found.length == length ? &found : nullptr;
}
