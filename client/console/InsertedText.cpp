#include "console/InsertedText.h"

#include "console/ParagraphEnds.h"

void InsertedText::begin(int position)
{
    clear();
    start = position;
}

void InsertedText::add(const QString& text, int formatKey, const QTextCharFormat& format)
{
    if (start >= 0 && !text.isEmpty()) {
        Insertion& added = append(formatKey, format);
        // Copies share the characters, which so stay in place.
        added.owned = text;
        added.text = added.owned;
    }
}

void InsertedText::add(QStringView text, int formatKey, const QTextCharFormat& format)
{
    if (start >= 0 && !text.isEmpty()) {
        append(formatKey, format).text = text;
    }
}

// Filled in place: the format is copied once.
InsertedText::Insertion& InsertedText::append(int formatKey, const QTextCharFormat& format)
{
    Insertion& added = insertions.emplace_back();
    added.formatKey = formatKey;
    added.format = format;
    return added;
}

void InsertedText::finish(int position)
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

void InsertedText::clear()
{
    start = -1;
    insertions.clear();
    spans.clear();
    paragraphs.clear();
    nextParagraph = 0;
}

void InsertedText::split()
{
    // Spans first, paragraphs pointing into them once the vector no longer grows.
    std::vector<int> firstSpans{0};
    std::vector<int> lengths{0};
    for (const Insertion& insertion : insertions) {
        splitIntoParagraphs(
            insertion.text,
            [&](QStringView run) {
                spans.push_back({run, insertion.formatKey, &insertion.format});
                lengths.back() += int(run.size());
            },
            [&] {
                firstSpans.push_back(int(spans.size()));
                lengths.push_back(0);
            });
    }
    int position = start;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const int first = firstSpans[i];
        const int last = i + 1 < firstSpans.size() ? firstSpans[i + 1] : int(spans.size());
        paragraphs.push_back({position, lengths[i], spans.data() + first, last - first});
        // The separator takes one position.
        position += lengths[i] + 1;
    }
}

const InsertedText::Paragraph* InsertedText::paragraph(int position, int length) const
{
    while (nextParagraph < paragraphs.size() && paragraphs[nextParagraph].position < position) {
        ++nextParagraph;
    }
    if (nextParagraph == paragraphs.size()) {
        return nullptr;
    }
    // Text appended to a paragraph that was there before is not all in the insertions: the
    // paragraph starts before them.
    const Paragraph& found = paragraphs[nextParagraph];
    return found.position == position && found.length == length ? &found : nullptr;
}
