#pragma once

#include <QTextBlock>
#include <QTextLayout>

#include <map>
#include <memory>
#include <vector>

class QTextDocument;

// Paragraphs too long to be laid out in one go, by paragraph number. Such a paragraph is
// measured in pieces of text from its line starts, text appended to it only from the start of
// its last lines on, and it is drawn in runs of lines: each is a text layout of its own.
class LongParagraphs
{
public:
    // Paragraphs longer than this are laid out in pieces.
    static constexpr int longLength = 4096;
    // Lines drawn from one text layout.
    static constexpr int linesPerRun = 64;

    // A fragment of a paragraph and where it starts within the paragraph. Reading the next
    // piece of text begins at the fragment where the last piece began, not at the paragraph's
    // first fragment. Holds only while the text before it is unchanged; `start` -1 for none.
    struct FragmentWalk
    {
        QTextBlock::iterator at;
        int start = -1;
    };

    // Where each line of a long paragraph starts and how far below the paragraph's top it lies.
    struct Paragraph
    {
        std::vector<int> starts{0};
        std::vector<double> tops{0};
        double height = 0;
        // Length and paragraph format as measured.
        int length = 0;
        int blockFormat = -1;
        // Fragments met every few ten thousand characters: a run of lines in the middle is
        // found from the one before it, not by a walk from an end of the paragraph.
        std::vector<FragmentWalk> marks;
        // The last character read of it that not every font holds; -1 for none.
        int lastBeyondLatin1 = -1;
    };

    // A part of a paragraph's text with its formats.
    struct TextPiece
    {
        QString text;
        QVector<QTextLayout::FormatRange> formats;
        bool holdsObjects = false;
        // Where runs of another format of the paragraph begin, after the first.
        QVector<int> runStarts;

        TextPiece mid(int from, int length) const;
        // The last character that not every font holds, so that another font may stand in
        // for it; -1 for none.
        int lastBeyondLatin1() const;
    };

    // A text layout of a piece whose script items are cut as in the paragraph: Qt counts the
    // length of items from the start of each run of one format in a document, which a layout
    // of its own does not know of. A piece of several runs is laid out in a document of its
    // own then, one fragment per run.
    class PieceLayout
    {
    public:
        PieceLayout(const TextPiece& piece, const QFont& font, QPaintDevice* device);
        ~PieceLayout();
        QTextLayout* layout() const { return laidOut; }

    private:
        std::unique_ptr<QTextDocument> document;
        std::unique_ptr<QTextLayout> own;
        QTextLayout* laidOut = nullptr;
    };

    // From where to where within the paragraph.
    struct Span
    {
        int from = 0;
        int to = 0;
    };

    // The text of the paragraph from `from` to `to`, with formats for measuring or drawing. A
    // walk given goes on from where it stands when it can, and is left at the piece's first
    // fragment.
    static TextPiece pieceOf(const QTextBlock& block, int from, int to, bool forDrawing,
                             FragmentWalk* walk = nullptr);
    // The last mark at or before the position that still stands where it was met; none
    // (start -1) when the text there has changed since.
    static FragmentWalk markBefore(const QTextBlock& block, const Paragraph& paragraph,
                                   int position);
    // The span around `from` to `to` that holds whole the script items Qt's layout of the
    // paragraph cuts its text into there. A font that stands in for a glyph makes its item,
    // and every line that shares the item, as high as that font: a piece laid out with a cut
    // item gets other line heights than the paragraph.
    static Span itemsAround(const QTextBlock& block, int from, int to, const FragmentWalk& walk);
    // The line at a height below the paragraph's top.
    static int lineAt(const Paragraph& paragraph, qreal y);
    // Records a mark for the walk when it is far enough from the last one.
    static void markWalk(Paragraph& paragraph, const FragmentWalk& walk);

    const Paragraph* find(int number) const;
    bool empty() const { return paragraphs.empty(); }
    // What is known of the paragraph when its text before `unchangedUpTo` is as measured and
    // its format too; otherwise a paragraph to measure from its start.
    Paragraph reuse(const QTextBlock& block, int unchangedUpTo);
    void keep(int number, Paragraph paragraph) { paragraphs[number] = std::move(paragraph); }
    void forget(int number);
    void clear() { paragraphs.clear(); }
    // Paragraphs after `first` up to `lastOld` were replaced and those below them moved down
    // by `added` paragraphs.
    void renumber(int first, int lastOld, int added);

private:
    std::map<int, Paragraph> paragraphs;
};
