/*
 * Lays out the child frames of the console's document in documents of their own and keeps the
 * results by frame pointer. holding() finds the frame around a paragraph, of() builds that frame's
 * copy on the first request, and changed() drops the copies an edit touched. changed() also sets
 * the flag that holding() tests first, so holding() finds no frame until changed() has run.
 */
#include "console/TableCopies.h"

#include "console/TextShaping.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QUrl>

namespace {

// The copy asks the console's document for images and other resources, never the file system
// or the network by itself.
class FrameDocument : public QTextDocument
{
public:
    explicit FrameDocument(QTextDocument* source) : source(source) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        return source->resource(type, name);
    }

private:
    QTextDocument* source;
};

} // namespace

void TableCopies::changed(int from, int charsAdded)
{
    const QList<QTextFrame*> frames = source->rootFrame()->childFrames();
    holdsFrames = !frames.isEmpty();
    for (auto it = copies.begin(); it != copies.end();) {
        // The membership test comes first so that the pointer of a deleted frame is not followed.
        // For a frame from 10 to 20, an edit at 5 adding 4 characters touches it (9 <= 9), and so
        // does one at 21, but not one at 22.
        const bool touched =
            !frames.contains(it->first) || (it->first->firstPosition() - 1 <= from + charsAdded &&
                                            from <= it->first->lastPosition() + 1);
        it = touched ? copies.erase(it) : std::next(it);
    }
}

QTextFrame* TableCopies::holding(const QTextBlock& block) const
{
    if (!holdsFrames) {
        return nullptr;
    }
    const int position = block.position();
    const QList<QTextFrame*> frames = source->rootFrame()->childFrames();
    for (QTextFrame* frame : frames) {
        // Qt draws the empty paragraph that closes a frame inside it.
        const bool closing = position == frame->lastPosition() + 1 && block.length() == 1;
        // After a frame that ends at 20, an empty paragraph at 21 counts as inside; one with text
        // has a length above 1 and does not.
        if ((frame->firstPosition() <= position && position <= frame->lastPosition()) || closing) {
            return frame;
        }
    }
    return nullptr;
}

const TableCopies::Copy& TableCopies::of(QTextFrame* frame, const QFont& font, qreal width)
{
    // A known copy is returned whatever font and width are passed, so clear() must precede a
    // change of either. The reference holds until that copy is erased, as map entries do not move.
    const auto known = copies.find(frame);
    if (known != copies.end()) {
        return known->second;
    }
    makingCopy = true;
    QTextCursor selection(source);
    // One position more on each side takes in the frame's boundary characters, so the fragment
    // carries the frame itself and not just its text.
    selection.setPosition(frame->firstPosition() - 1);
    selection.setPosition(frame->lastPosition() + 1, QTextCursor::KeepAnchor);
    makingCopy = false;
    Copy copy;
    copy.document = std::make_unique<FrameDocument>(source);
    QTextDocument* own = copy.document.get();
    own->setUndoRedoEnabled(false);
    // Qt lays the copy out, and cannot be told to shape only where that changes the glyphs.
    own->setDefaultFont(TextShaping::shapingFont(font));
    own->setDefaultTextOption(source->defaultTextOption());
    own->setIndentWidth(source->indentWidth());
    own->setDocumentMargin(0);
    own->setTextWidth(width);
    QTextCursor(own).insertFragment(selection.selection());
    const QTextFrame* copied = own->rootFrame()->childFrames().value(0);
    QAbstractTextDocumentLayout* layout = own->documentLayout();
    const QRectF before = layout->blockBoundingRect(own->firstBlock());
    const QRectF bounds = copied ? layout->frameBoundingRect(const_cast<QTextFrame*>(copied))
                                 : QRectF(before.bottomLeft(), QSizeF());
    // If the frame starts at 120 here and at 1 in the copy, the offset is 119, and position 5 in
    // the copy is 124 in the console's document.
    copy.offset = copied ? frame->firstPosition() - copied->firstPosition() : 0;
    copy.top = before.top();
    copy.height = bounds.bottom() - before.top();
    copy.width = layout->documentSize().width();
    return copies.emplace(frame, std::move(copy)).first->second;
}
