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
    // As insert, but the runs of the paragraph at the end of the text wait for the next runs
    // or `settle`, so that a paragraph goes in as one insertion however many colours it has:
    // each insertion walks the document's trees several times. Until settled, the document
    // lacks the waiting text; the same cursor, untouched, must come to `settle` before the
    // document is read or changed in any other way.
    void queue(QTextCursor& cursor, QStringView text, int formatKey, const QTextCharFormat& format);
    void settle(QTextCursor& cursor);

private:
    int documentIndex(QTextDocument& document, int formatKey, const QTextCharFormat& format);
    void wait(QStringView text, int formatIndex);
    void writeWaiting(QTextCursor& cursor);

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
    // The text of one paragraph that waits, and its runs, one per format index.
    struct Run
    {
        int length;
        int formatIndex;
    };
    QString waiting;
    std::vector<Run> waitingRuns;
};
