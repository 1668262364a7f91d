#pragma once

#include <QTextDocument>

#include <map>
#include <memory>

class QTextBlock;
class QTextFrame;

// The frames inside the console's document, such as the tables of the news. They are few:
// each is laid out by Qt's own layout in a document of its own, after an empty paragraph that
// stands for the text before it.
class TableCopies
{
public:
    // A frame laid out in a copy of its own.
    struct Copy
    {
        std::unique_ptr<QTextDocument> document;
        // Position in the console's document of a position in the copy, less that.
        int offset = 0;
        // Top of the frame in the copy, its height and width.
        qreal top = 0;
        qreal height = 0;
        qreal width = 0;
    };

    explicit TableCopies(QTextDocument* document) : source(document) {}

    // Text from `from` on changed: copies of the frames it touched, or that are gone, go too.
    void changed(int from, int charsAdded);
    void clear() { copies.clear(); }

    // The frame below the document's own that holds the paragraph, or null.
    QTextFrame* holding(const QTextBlock& block) const;
    // Laid out in the font and width (negative for no limit) the first time it is asked for.
    const Copy& of(QTextFrame* frame, const QFont& font, qreal width);
    // While a copy is made, the console's document asks its layout for the rectangle of the
    // paragraph a cursor lands in; that layout must not make a copy or lay out lines then.
    bool copying() const { return makingCopy; }

private:
    QTextDocument* source;
    bool holdsFrames = false;
    std::map<QTextFrame*, Copy> copies;
    bool makingCopy = false;
};
