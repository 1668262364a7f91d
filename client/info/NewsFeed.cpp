#include "info/NewsFeed.h"

#include "BuildConfig.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTextCursor>
#include <QTextEdit>

namespace {
constexpr char path[] = "/content/news.php";
constexpr char ruleTag[] = "<hr>";
constexpr int ruleLength = 66;
} // namespace

QUrl NewsFeed::address()
{
    return QUrl(QStringLiteral("https://") + QString::fromUtf8(BuildConfig::webHost) +
                    QLatin1String(path),
                QUrl::TolerantMode);
}

QNetworkRequest NewsFeed::request(const QUrl& url, QSslConfiguration tls)
{
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    return request;
}

void NewsFeed::showReply(QTextEdit* console, QNetworkReply* reply)
{
    QTextCursor cursor = console->textCursor();
    if (reply->error() != QNetworkReply::NoError) {
        cursor.insertText(QCoreApplication::translate("Vexto", "<Vexto> News nicht erreichbar!"));
        return;
    }
    QByteArray body = reply->readAll();
    body.replace(ruleTag, QByteArray(ruleLength, '_'));
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    cursor.insertHtml(QString::fromUtf8(body));
}
