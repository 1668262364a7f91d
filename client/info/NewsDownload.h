#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>

class QNetworkReply;

// How much of the news is read, and for how long.
struct NewsLimits
{
    qint64 maxBytes = 1024 * 1024;
    // From the request to the last byte, however slowly the bytes come.
    std::chrono::milliseconds timeLimit{20000};
};

// Reads one news reply and tells once what came of it: the body of a 2xx answer, or a
// failure. A body in an encoding the request did not ask for, a body past the size cap, an answer
// that takes longer than the time limit, an error or any other status is a failure; the transfer
// then ends at once.
class NewsDownload : public QObject
{
    Q_OBJECT

public:
    // Lives as a child of reply, which it deletes later once it has told its outcome.
    explicit NewsDownload(QNetworkReply* reply, const NewsLimits& limits = NewsLimits());

signals:
    void received(const QByteArray& body);
    void failed();

private:
    void checkHeader();
    void readBody();
    void complete();
    void fail();
    bool hasSuccessStatus() const;
    bool hasPlainBody() const;

    QNetworkReply* reply;
    NewsLimits limits;
    QByteArray body;
    QTimer deadline;
    bool told = false;
};
