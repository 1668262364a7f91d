#include "info/NewsFeed.h"

#include "BuildConfig.h"
#include "console/QTextConsole.h"

#include <QCoreApplication>
#include <QNetworkReply>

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

void NewsFeed::showReply(QTextConsole* console, QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        console->appendPlainText(
            QCoreApplication::translate("Vexto", "<Vexto> News nicht erreichbar!"));
        return;
    }
    QByteArray body = reply->readAll();
    body.replace(ruleTag, QByteArray(ruleLength, '_'));
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    console->appendHtml(QString::fromUtf8(body));
}
