#pragma once

#include <QObject>
#include <QString>
#include <QTextDocumentFragment>

#include <memory>

class QTextDocument;
class QThread;

// Rich text too large to import in one go without holding up the window. The toolkit parses
// it in a thread of its own, into a document of its own; then it is handed out in slices of a
// few thousand characters, each of which inserted after the one before gives the text as
// inserting all of it at once would.
class HtmlSlices : public QObject
{
    Q_OBJECT

public:
    explicit HtmlSlices(const QString& html, QObject* parent = nullptr);
    ~HtmlSlices() override;

    bool atEnd() const;
    // The next slice; only once parsed() has been emitted.
    QTextDocumentFragment next();

signals:
    void parsed();

private:
    int cutAtOrAfter(int position) const;

    std::unique_ptr<QTextDocument> document;
    QThread* parser = nullptr;
    int done = 0;
};
