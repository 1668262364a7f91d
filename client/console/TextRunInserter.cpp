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
    if (text.isEmpty()) {
        return;
    }
    QTextDocument& document = *cursor.document();
    QTextDocumentPrivate& priv = *document.docHandle();
    const int formatIndex = documentIndex(document, formatKey, format);
    int paragraphFormat = -1;
    priv.beginEditBlock();
    splitIntoParagraphs(
        text,
        [&](QStringView run) {
            priv.insert(cursor.position(), piece.setRawData(run.data(), int(run.size())),
                        formatIndex);
        },
        [&] {
            if (paragraphFormat < 0) {
                paragraphFormat = cursor.block().blockFormatIndex();
            }
            priv.insertBlock(cursor.position(), paragraphFormat, formatIndex);
        });
    priv.endEditBlock();
}
