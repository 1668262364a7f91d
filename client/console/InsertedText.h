#pragma once

#include <QString>
#include <QStringView>
#include <QTextCharFormat>

#include <vector>

// What the renderer handed the document in one edit: its insertions, each a text in one
// format, and the paragraphs they make there. The layout measures a new paragraph from these
// instead of reading its fragments back from the document, which costs a search through the
// whole document for each.
class InsertedText
{
public:
    // The part of one insertion that lies in one paragraph; `formatKey` names the format among
    // the renderer's.
    struct Span
    {
        QStringView text;
        int formatKey = 0;
        const QTextCharFormat* format = nullptr;
    };

    // The spans of one paragraph, none for an empty one.
    struct Paragraph
    {
        int position = 0;
        int length = 0;
        const Span* spans = nullptr;
        int spanCount = 0;
    };

    // Insertions go in at the document position. Their texts must outlive the edit.
    void begin(int position);
    void add(const QString& text, int formatKey, const QTextCharFormat& format);
    // Borrowed: the characters must stay in place until the insertions are cleared.
    void add(QStringView text, int formatKey, const QTextCharFormat& format);
    // The edit ends with the document's end at the position. Insertions that do not account
    // for exactly the characters in between are not trusted.
    void finish(int position);
    void clear();

    // The paragraph that starts at the position and is as long, when all of its text came in
    // these insertions. Lookups go forward through the document: each starts where the last
    // ended.
    const Paragraph* paragraph(int position, int length) const;

private:
    // The format is held by value: the renderer's own store of formats may grow and move. A
    // text given as a string is held here, a borrowed one only named.
    struct Insertion
    {
        QString owned;
        QStringView text;
        int formatKey = 0;
        QTextCharFormat format;
    };

    Insertion& append(int formatKey, const QTextCharFormat& format);
    void split();

    int start = -1;
    std::vector<Insertion> insertions;
    std::vector<Span> spans;
    std::vector<Paragraph> paragraphs;
    mutable std::size_t nextParagraph = 0;
};
