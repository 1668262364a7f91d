#pragma once

#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextFormat>

#include <vector>

class QTextCursor;
class QTextDocument;

// Inserts runs of text in the renderer's formats at a cursor, as the cursor's own insertText
// does, but with each format's index in the document remembered: the cursor copies, hashes
// and looks up the format and the paragraph's format again for every run, which a colour
// every few words makes most of the cost of a flood. Goes through Qt's private document
// interface, which only this class uses.
class TextRunInserter
{
public:
    // Inserts the text at the cursor, which moves past it; line ends start paragraphs in the
    // format of the cursor's paragraph. `formatKey` names the format among the renderer's.
    void insert(QTextCursor& cursor, QStringView text, int formatKey,
                const QTextCharFormat& format);

private:
    int documentIndex(QTextDocument& document, int formatKey, const QTextCharFormat& format);

    // By format key: the format's index in the document and the document's own copy, which
    // tells whether the index still names it there.
    struct Known
    {
        int index = -1;
        QTextFormat stored;
    };
    std::vector<Known> known;
    // Borrows the characters of a part of a text for the document, which copies them; kept,
    // so that borrowing allocates nothing.
    QString piece;
};
