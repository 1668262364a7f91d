/*
 * Cuts a paragraph into pieces that can be laid out apart, and keeps records of its line starts
 * and tops by paragraph number. itemsAround() widens a span to whole script items, pieceOf() reads
 * a span's text and formats, and PieceLayout makes a text layout of them, whose lines are left to
 * its holder. Positions are offsets within the paragraph, not the document. A walk left by
 * pieceOf() can be stored with markWalk() and fetched again through markBefore(), which checks it
 * first. reuse() moves a record out of the map, so keep() has to put it back.
 */
#include "console/LongParagraphs.h"

#include "console/FormatRanges.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// A fragment much longer than what is asked of it is read character by character.
constexpr int fragmentCopyFactor = 4;
constexpr int fragmentMarkSpacing = 32 * 1024;
// Qt breaks each run of one format into script items of at most this many characters.
constexpr int itemLength = 4096;
constexpr char16_t latin1End = 0xff;

// A document layout that lays out nothing: the one block of a piece's document is laid out by
// whoever holds its layout.
class InertLayout : public QAbstractTextDocumentLayout
{
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

protected:
    // The document calls this after each insertion, so filling a piece's document costs no layout
    // work.
    void documentChanged(int, int, int) override {}
};

// Rounds down to an item boundary counted from the run's start, not the paragraph's: with a run
// from 1000, position 6000 gives 1000 + 4096 = 5096. The position must not lie before the run.
int itemStartAt(int runStart, int position)
{
    return runStart + (position - runStart) / itemLength * itemLength;
}

} // namespace

LongParagraphs::TextPiece LongParagraphs::pieceOf(const QTextBlock& block, int from, int to,
                                                  bool forDrawing, FragmentWalk* walk)
{
    // The fragments that hold the piece, walked to from the nearer end of the paragraph:
    // what is appended is found among the last few.
    struct Held
    {
        QTextFragment fragment;
        int start;
    };
    std::vector<Held> held;
    // The block's length counts its separator, which is not part of the text.
    const int length = block.length() - 1;
    // A walk that begins after `from` would miss the first characters of the piece, so it is
    // ignored.
    const bool walkOn = walk && walk->start >= 0 && walk->start <= from;
    if (!walkOn && length - to < from) {
        int end = length;
        const QTextBlock::iterator first = block.begin();
        QTextBlock::iterator earliest;
        // Here `end` becomes the start of the fragment just stepped onto. Fragments wholly behind
        // the piece are passed over, and the loop stops at the one that reaches back to `from`.
        for (QTextBlock::iterator it = block.end(); it != first && end > from;) {
            --it;
            const QTextFragment fragment = it.fragment();
            end -= fragment.length();
            if (end < to) {
                held.push_back({fragment, end});
                earliest = it;
            }
        }
        // They were gathered back to front, but the text below is appended in reading order.
        std::reverse(held.begin(), held.end());
        if (walk && !held.empty()) {
            *walk = {earliest, held.front().start};
        }
    } else {
        int start = walkOn ? walk->start : 0;
        for (QTextBlock::iterator it = walkOn ? walk->at : block.begin(); !it.atEnd() && start < to;
             ++it) {
            const QTextFragment fragment = it.fragment();
            if (start + fragment.length() > from) {
                if (walk && held.empty()) {
                    *walk = {it, start};
                }
                held.push_back({fragment, start});
            }
            start += fragment.length();
        }
    }

    TextPiece piece;
    piece.text.reserve(to - from);
    const int position = block.position();
    FormatRanges formats(forDrawing ? FormatRanges::Purpose::Drawing
                                    : FormatRanges::Purpose::Measuring);
    int lastFormat = -1;
    for (const Held& each : held) {
        const int begin = std::max(from, each.start);
        const int end = std::min(to, each.start + each.fragment.length());
        const int formatIndex = each.fragment.charFormatIndex();
        // Neighbouring fragments can share a format and then belong to one run, so only a change
        // of format index counts. The piece's first run is left out of the list.
        if (lastFormat >= 0 && formatIndex != lastFormat) {
            piece.runStarts.append(begin - from);
        }
        lastFormat = formatIndex;
        // text() builds the whole fragment's string. For 100 characters out of a fragment of 10000
        // that is beyond the factor of 4, so they are read singly; out of 400 the fragment is
        // copied.
        if (each.fragment.length() <= fragmentCopyFactor * (end - begin)) {
            piece.text += each.fragment.text().midRef(begin - each.start, end - begin);
        } else {
            for (int at = begin; at < end; ++at) {
                piece.text += block.document()->characterAt(position + at);
            }
        }
        const QTextCharFormat format = each.fragment.charFormat();
        if (format.objectType() != QTextFormat::NoObject) {
            piece.holdsObjects = true;
        }
        formats.add(begin - from, QStringView(piece.text).mid(begin - from, end - begin), format);
    }
    piece.formats = formats.ranges();
    return piece;
}

LongParagraphs::TextPiece LongParagraphs::TextPiece::mid(int from, int length) const
{
    TextPiece piece;
    piece.text = text.mid(from, length);
    // Taken over unchanged, so it can be true for a part that has no object itself.
    piece.holdsObjects = holdsObjects;
    for (const int start : runStarts) {
        // A run that begins exactly at `from` is the first of the new piece and is not listed:
        // starts 10 and 50 cut from 10 leave only 40.
        if (start > from && start < from + length) {
            piece.runStarts.append(start - from);
        }
    }
    for (const QTextLayout::FormatRange& range : formats) {
        const int start = std::max(range.start, from);
        // Ranges are clipped to the part and shifted: a range at 5 of length 10, cut from 8 on,
        // becomes one at 0 of length 7.
        const int end = std::min(range.start + range.length, from + length);
        if (start < end) {
            piece.formats.append({start - from, end - start, range.format});
        }
    }
    return piece;
}

LongParagraphs::PieceLayout::PieceLayout(const TextPiece& piece, const QFont& font,
                                         QPaintDevice* device)
{
    if (piece.runStarts.isEmpty()) {
        own = std::make_unique<QTextLayout>(piece.text, font, device);
        laidOut = own.get();
    } else {
        document = std::make_unique<QTextDocument>();
        auto* inert = new InertLayout(document.get());
        inert->setPaintDevice(device);
        // Set before any text goes in, so that the insertions reach the inert layout.
        document->setDocumentLayout(inert);
        document->setUndoRedoEnabled(false);
        document->setDefaultFont(font);
        QTextCursor cursor(document.get());
        // Formats that differ in nothing drawn, one for each run; what the text looks like
        // are the piece's formats over them.
        QTextCharFormat runFormats[2];
        runFormats[1].setProperty(QTextFormat::UserProperty, true);
        int start = 0;
        for (int i = 0; i <= piece.runStarts.size(); ++i) {
            const int end = i < piece.runStarts.size() ? piece.runStarts[i] : piece.text.size();
            // Alternating the two formats keeps neighbouring runs in separate fragments; with
            // equal formats the document would join them and the item cuts would be lost.
            cursor.insertText(piece.text.mid(start, end - start), runFormats[i % 2]);
            start = end;
        }
        // This layout belongs to the document's block, so it lives only as long as `document`
        // does.
        laidOut = document->firstBlock().layout();
    }
    laidOut->setFormats(piece.formats);
}

// Defined here because the header only declares QTextDocument, and deleting it needs the full
// type.
LongParagraphs::PieceLayout::~PieceLayout() = default;

int LongParagraphs::TextPiece::lastBeyondLatin1() const
{
    for (int at = text.size() - 1; at >= 0; --at) {
        if (text.at(at).unicode() > latin1End) {
            return at;
        }
    }
    return -1;
}

// Changes of script or writing direction and tabs begin items too; they are rare in the Latin
// text the console lays out in pieces, so items are counted from changes of format only.
LongParagraphs::Span LongParagraphs::itemsAround(const QTextBlock& block, int from, int to,
                                                 const FragmentWalk& walk)
{
    const bool walkOn = walk.start >= 0 && walk.start <= from;
    QTextBlock::iterator it = walkOn ? walk.at : block.begin();
    int start = walkOn ? walk.start : 0;
    const QTextBlock::iterator first = block.begin();
    if (!walkOn && block.length() - 1 - to < from) {
        // What is appended is found among the last few fragments.
        it = block.end();
        start = block.length() - 1;
        while (it != first && start > from) {
            --it;
            start -= it.fragment().length();
        }
    }
    // Back to where the run of the fragment's format begins.
    while (it != first) {
        QTextBlock::iterator previous = it;
        --previous;
        if (previous.fragment().charFormatIndex() != it.fragment().charFormatIndex()) {
            break;
        }
        it = previous;
        start -= it.fragment().length();
    }
    Span span{from, to};
    int runStart = start;
    int runFormat = -1;
    // Goes on past `to` up to the end of its run, so that `start` ends as that run's end and
    // `runStart` as its beginning.
    for (; !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormatIndex() != runFormat) {
            if (runFormat >= 0 && start >= to) {
                break;
            }
            runStart = start;
            runFormat = fragment.charFormatIndex();
        }
        const int end = start + fragment.length();
        if (start <= from && from < end) {
            span.from = itemStartAt(runStart, from);
        }
        start = end;
    }
    if (to < block.length() - 1) {
        const int itemStart = itemStartAt(runStart, to);
        // A `to` on a boundary stays. Otherwise it moves to the item's end or the run's end,
        // whichever comes first: 5000 in a run from 0 to 6000 gives 6000, in a longer run 8192.
        span.to = itemStart == to ? to : std::min(start, itemStart + itemLength);
    }
    return span;
}

LongParagraphs::FragmentWalk LongParagraphs::markBefore(const QTextBlock& block,
                                                        const Paragraph& paragraph, int position)
{
    const auto after =
        std::upper_bound(paragraph.marks.begin(), paragraph.marks.end(), position,
                         [](int at, const FragmentWalk& mark) { return at < mark.start; });
    if (after == paragraph.marks.begin()) {
        return {};
    }
    const FragmentWalk& mark = *std::prev(after);
    const QTextFragment fragment = mark.at.fragment();
    // Text inserted or removed before the fragment shifts it within the paragraph, so its offset
    // no longer matches the mark. An empty walk makes the readers start from an end of the
    // paragraph instead.
    if (!fragment.isValid() || fragment.position() - block.position() != mark.start ||
        mark.start + fragment.length() > block.length() - 1) {
        return {};
    }
    return mark;
}

int LongParagraphs::lineAt(const Paragraph& paragraph, qreal y)
{
    const auto below = std::upper_bound(paragraph.tops.begin(), paragraph.tops.end(), y);
    return int(std::max<std::ptrdiff_t>(below - paragraph.tops.begin() - 1, 0));
}

void LongParagraphs::markWalk(Paragraph& paragraph, const FragmentWalk& walk)
{
    // Taking only marks well beyond the last one also keeps them in ascending order, which the
    // binary search in markBefore() relies on.
    if (walk.start >= 0 && (paragraph.marks.empty() ||
                            walk.start >= paragraph.marks.back().start + fragmentMarkSpacing)) {
        paragraph.marks.push_back(walk);
    }
}

const LongParagraphs::Paragraph* LongParagraphs::find(int number) const
{
    const auto known = paragraphs.find(number);
    return known != paragraphs.end() ? &known->second : nullptr;
}

LongParagraphs::Paragraph LongParagraphs::reuse(const QTextBlock& block, int unchangedUpTo)
{
    Paragraph paragraph;
    const auto known = paragraphs.find(block.blockNumber());
    // The last line's start must lie in unchanged text, since measuring goes on from there. A
    // paragraph that fails this comes back with its single start at 0.
    if (known != paragraphs.end() && unchangedUpTo >= known->second.starts.back() &&
        known->second.blockFormat == block.blockFormatIndex()) {
        // The map entry stays behind with its vectors moved out, so keep() or forget() must follow
        // before the paragraph is looked up again.
        paragraph = std::move(known->second);
        // Text appended may join the last character before it, a base letter taking a
        // combining mark or an emoji its modifier, which can move the line's end and change
        // its height: the line before the last is laid out again too.
        if (paragraph.starts.size() > 2 && unchangedUpTo < block.length() - 1) {
            paragraph.starts.pop_back();
            paragraph.tops.pop_back();
        }
    }
    return paragraph;
}

void LongParagraphs::forget(int number)
{
    if (!paragraphs.empty()) {
        paragraphs.erase(number);
    }
}

void LongParagraphs::renumber(int first, int lastOld, int added)
{
    // Shifted entries wait in a map of their own, so that none lands on a number still to be
    // visited. With `first` 3, `lastOld` 5 and `added` 2, entry 3 stays, 4 and 5 are dropped and 6
    // becomes 8.
    std::map<int, Paragraph> moved;
    for (auto it = paragraphs.lower_bound(first + 1); it != paragraphs.end();) {
        if (it->first > lastOld) {
            moved.emplace(it->first + added, std::move(it->second));
        }
        it = paragraphs.erase(it);
    }
    paragraphs.merge(moved);
}
