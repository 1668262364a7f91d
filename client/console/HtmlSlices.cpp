#include "console/HtmlSlices.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QThread>
#include <QVariant>

namespace {

// About 20 ms of the toolkit's insertion for text in many small fragments.
constexpr int sliceCharacters = 16 * 1024;

// The parser's document loads nothing: style sheets the page links to are neither read from
// the file system nor the network. Pictures are asked for later, by the console's document.
class ClosedDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Parses into a document of its own, which it hands to the thread of the slices when done.
class ParserThread : public QThread
{
public:
    ParserThread(QString html, std::unique_ptr<QTextDocument>& parsed, QThread* home)
        : html(std::move(html)), parsed(parsed), home(home)
    {
    }

protected:
    void run() override
    {
        auto document = std::make_unique<ClosedDocument>();
        document->setUndoRedoEnabled(false);
        QTextCursor(document.get()).insertHtml(html);
        document->moveToThread(home);
        parsed = std::move(document);
    }

private:
    QString html;
    std::unique_ptr<QTextDocument>& parsed;
    QThread* home;
};

QTextFrame* frameOf(const QTextBlock& block)
{
    return QTextCursor(block).currentFrame();
}

} // namespace

HtmlSlices::HtmlSlices(const QString& html, QObject* parent) : QObject(parent)
{
    parser = new ParserThread(html, document, thread());
    connect(parser, &QThread::finished, this, &HtmlSlices::parsed);
    parser->start();
}

HtmlSlices::~HtmlSlices()
{
    parser->wait();
    delete parser;
}

bool HtmlSlices::atEnd() const
{
    return document && done >= document->characterCount() - 1;
}

QTextDocumentFragment HtmlSlices::next()
{
    const int end = document->characterCount() - 1;
    const int to = cutAtOrAfter(std::min(done + sliceCharacters, end));
    QTextCursor slice(document.get());
    slice.setPosition(done);
    slice.setPosition(to, QTextCursor::KeepAnchor);
    done = to;
    return slice.selection();
}

// A slice may end inside the text of a paragraph outside tables: the next one then goes on in
// the same paragraph, as its first paragraph joins the one it is inserted into. It may also
// end just before a paragraph's end, when the next paragraph lies outside tables and belongs
// to no list the one before does, since a list that two slices share would become two.
int HtmlSlices::cutAtOrAfter(int position) const
{
    const int end = document->characterCount() - 1;
    const QTextFrame* root = document->rootFrame();
    for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
        if (frameOf(block) != root) {
            continue;
        }
        const int start = block.position();
        const int separator = start + block.length() - 1;
        int cut = std::max(position, start + 1);
        if (cut < separator && document->characterAt(cut).isLowSurrogate()) {
            ++cut;
        }
        if (cut < separator) {
            return cut;
        }
        const QTextBlock following = block.next();
        if (following.isValid() && frameOf(following) == root &&
            (!following.textList() || following.textList() != block.textList())) {
            return separator;
        }
    }
    return end;
}
