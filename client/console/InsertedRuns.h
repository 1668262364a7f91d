#pragma once

#include <QString>
#include <QStringView>
#include <QTextCharFormat>

#include <vector>

// The runs of text the renderer handed the document in one edit, each with its format, and the
// paragraphs they make there. The layout measures a new paragraph from these instead of reading
// its fragments back from the document, which costs a search through the whole document each.
class InsertedRuns
{
public:
    // A part of a paragraph in one format; `formatKey` names the format among the renderer's.
    struct Piece
    {
        QStringView text;
        int formatKey = 0;
        const QTextCharFormat* format = nullptr;
    };

    // The pieces of one paragraph, none for an empty one.
    struct Paragraph
    {
        int position = 0;
        int length = 0;
        const Piece* pieces = nullptr;
        int pieceCount = 0;
    };

    // Insertion goes on at the document position. The texts and formats must outlive the edit.
    void begin(int position);
    void add(const QString& text, int formatKey, const QTextCharFormat& format);
    // The edit ends with the document's end at the position. When the runs do not account for
    // exactly the characters in between, they are not trusted.
    void finish(int position);
    void clear();

    // The paragraph that starts at the position and is as long, when all of its text came in
    // these runs. Lookups go forward through the document: each starts where the last ended.
    const Paragraph* paragraph(int position, int length) const;

private:
    // The format is held by value: the renderer's own store of formats may grow and move.
    struct Run
    {
        QString text;
        int formatKey = 0;
        QTextCharFormat format;
    };

    void split();

    int start = -1;
    std::vector<Run> runs;
    std::vector<Piece> pieces;
    std::vector<Paragraph> paragraphs;
    mutable std::size_t nextParagraph = 0;
};
