#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

class NewsDownload;
class QTextConsole;

// The news request of the start-up: fetches the news once and shows it, or its failure, in the
// console whenever the answer comes.
class NewsRequest : public QObject
{
    Q_OBJECT

public:
    explicit NewsRequest(QTextConsole* console);
    // A download still running ends here and shows nothing.
    ~NewsRequest() override;

private:
    QNetworkAccessManager manager;
    // Until it has told what came of the request.
    QPointer<NewsDownload> download;
};
