#include "console/TextRunInserter.h"

#include "console/ParagraphEnds.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <private/qtextdocument_p.h>
#include <private/qtextformat_p.h>

int TextRunInserter::documentIndex(QTextDocument& document, int formatKey,
                                   const QTextCharFormat& format)
{
    if (formatKey >= int(known.size())) {
        known.resize(std::size_t(formatKey) + 1);
    }
    Known& entry = known[std::size_t(formatKey)];
    const QTextFormatCollection& formats = *document.docHandle()->formatCollection();
    // The same object while the document holds the copy it was given, which is quick to
    // compare; a cleared document starts its formats anew, another one has its own. A new font
    // for the document makes it copy its formats, and the copy is taken again.
    if (entry.index >= 0 && entry.index < formats.numFormats()) {
        const QTextFormat& held = formats.formats.at(entry.index);
        if (held == entry.stored) {
            entry.stored = held;
            return entry.index;
        }
    }
    QTextCharFormat own = format;
    own.clearProperty(QTextFormat::ObjectIndex);
    entry.index = document.docHandle()->formatCollection()->indexForFormat(own);
    entry.stored = formats.formats.at(entry.index);
    return entry.index;
}

void TextRunInserter::insert(QTextCursor& cursor, QStringView text, int formatKey,
                             const QTextCharFormat& format)
{
    queue(cursor, text, formatKey, format);
    settle(cursor);
}

void TextRunInserter::queue(QTextCursor& cursor, QStringView text, int formatKey,
                            const QTextCharFormat& format)
{
    if (text.isEmpty()) {
        return;
    }
    QTextDocument& document = *cursor.document();
    QTextDocumentPrivate& priv = *document.docHandle();
    const int formatIndex = documentIndex(document, formatKey, format);
    int paragraphFormat = -1;
    priv.beginEditBlock();
    splitIntoParagraphs(
        text, [&](QStringView run) { wait(run, formatIndex); },
        [&] {
            writeWaiting(cursor);
            if (paragraphFormat < 0) {
                paragraphFormat = cursor.block().blockFormatIndex();
            }
            priv.insertBlock(cursor.position(), paragraphFormat, formatIndex);
        });
    priv.endEditBlock();
}

void TextRunInserter::settle(QTextCursor& cursor)
{
    if (waitingRuns.empty()) {
        return;
    }
    QTextDocumentPrivate& priv = *cursor.document()->docHandle();
    priv.beginEditBlock();
    writeWaiting(cursor);
    priv.endEditBlock();
}

void TextRunInserter::wait(QStringView text, int formatIndex)
{
    waiting.append(text.data(), int(text.size()));
    if (!waitingRuns.empty() && waitingRuns.back().formatIndex == formatIndex) {
        waitingRuns.back().length += int(text.size());
    } else {
        waitingRuns.push_back({int(text.size()), formatIndex});
    }
}

void TextRunInserter::writeWaiting(QTextCursor& cursor)
{
    if (waitingRuns.empty()) {
        return;
    }
    QTextDocumentPrivate& priv = *cursor.document()->docHandle();
    const int position = cursor.position();
    if (waitingRuns.size() == 1 || priv.isUndoRedoEnabled()) {
        // One run needs no cutting, and undo knows an insertion in one format only.
        int from = 0;
        for (const Run& run : waitingRuns) {
            priv.insert(position + from, piece.setRawData(waiting.constData() + from, run.length),
                        run.formatIndex);
            from += run.length;
        }
    } else {
        // The whole text goes in as one fragment in the first run's format, which may join the
        // fragment before it; that fragment is cut back to the first run, and each other run
        // becomes a fragment of its own over its part of the text.
        priv.insert(position, waiting, waitingRuns.front().formatIndex);
        QTextDocumentPrivate::FragmentMap& fragments = priv.fragmentMap();
        const uint first = fragments.findNode(position);
        const int firstStart = int(fragments.position(first));
        int stringPosition = fragments.fragment(first)->stringPosition + position - firstStart;
        int at = position + waitingRuns.front().length;
        stringPosition += waitingRuns.front().length;
        fragments.setSize(first, at - firstStart);
        for (auto run = waitingRuns.begin() + 1; run != waitingRuns.end(); ++run) {
            QTextFragmentData* fragment =
                fragments.fragment(fragments.insert_single(at, uint(run->length)));
            fragment->format = run->formatIndex;
            fragment->stringPosition = stringPosition;
            at += run->length;
            stringPosition += run->length;
        }
    }
    // Keeps its room for the next paragraph.
    waiting.resize(0);
    waitingRuns.clear();
}
