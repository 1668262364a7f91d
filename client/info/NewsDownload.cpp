#include "info/NewsDownload.h"

#include <QNetworkReply>

namespace {
// What the reply keeps unread; the body is taken from it as it comes.
constexpr qint64 replyBufferBytes = 64 * 1024;
constexpr int firstSuccessStatus = 200;
constexpr int lastSuccessStatus = 299;
constexpr char encodingHeader[] = "Content-Encoding";
constexpr char plainEncoding[] = "identity";
} // namespace

NewsDownload::NewsDownload(QNetworkReply* reply, const NewsLimits& limits)
    : QObject(reply), reply(reply), limits(limits)
{
    reply->setReadBufferSize(replyBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, &NewsDownload::checkHeader);
    connect(reply, &QNetworkReply::readyRead, this, &NewsDownload::readBody);
    connect(reply, &QNetworkReply::finished, this, &NewsDownload::complete);
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, &NewsDownload::fail);
    deadline.start(limits.timeLimit);
    if (reply->isFinished()) {
        QTimer::singleShot(0, this, &NewsDownload::complete);
    }
}

bool NewsDownload::hasSuccessStatus() const
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    return status.isValid() && code >= firstSuccessStatus && code <= lastSuccessStatus;
}

// The request asks for the body as it is; an encoded one is no text to show, and unpacked it
// could be any size.
bool NewsDownload::hasPlainBody() const
{
    const QByteArray encoding = reply->rawHeader(encodingHeader).trimmed().toLower();
    return encoding.isEmpty() || encoding == plainEncoding;
}

// A body that is no news, or too long for it, is not worth waiting for.
void NewsDownload::checkHeader()
{
    if (told) {
        return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!hasSuccessStatus() || !hasPlainBody() ||
        (length.isValid() && length.toLongLong() > limits.maxBytes)) {
        fail();
    }
}

void NewsDownload::readBody()
{
    while (!told && reply->bytesAvailable() > 0) {
        body.append(reply->read(limits.maxBytes + 1 - body.size()));
        if (body.size() > limits.maxBytes) {
            fail();
        }
    }
}

void NewsDownload::complete()
{
    readBody();
    if (told) {
        return;
    }
    if (reply->error() != QNetworkReply::NoError || !hasSuccessStatus() || !hasPlainBody()) {
        fail();
        return;
    }
    told = true;
    deadline.stop();
    emit received(body);
    reply->deleteLater();
}

void NewsDownload::fail()
{
    if (told) {
        return;
    }
    told = true;
    deadline.stop();
    body.clear();
    // Deleting an unfinished reply ends its transfer and hangs up; the reply is not aborted
    // here, as it may be in the midst of telling of an error itself.
    reply->disconnect(this);
    emit failed();
    reply->deleteLater();
}
