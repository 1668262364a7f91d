/*
 * Sends the news request on construction and passes its one outcome, body or failure, on to the
 * console.
 */
#include "info/NewsRequest.h"

#include "info/NewsDownload.h"
#include "info/NewsFeed.h"

NewsRequest::NewsRequest(QTextConsole* console)
    : download(new NewsDownload(manager.get(NewsFeed::request(NewsFeed::address()))))
{
    connect(download, &NewsDownload::received, this,
            [console](const QByteArray& body) { NewsFeed::showNews(console, body); });
    connect(download, &NewsDownload::failed, this, [console] { NewsFeed::showFailure(console); });
}

NewsRequest::~NewsRequest()
{
    // The QPointer is null once the download is gone, and deleting null does nothing.
    delete download;
}
