#include "info/NewsFeed.h"

#include "BuildConfig.h"
#include "console/QTextConsole.h"
#include "info/NewsShape.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace {
constexpr char path[] = "/content/news.php";
// Tests point the news request at a closed port of this machine, whatever host the build has.
constexpr char localHostVariable[] = "VEXTO_NEWS_HOST";
constexpr char ruleTag[] = "<hr>";
constexpr int ruleLength = 66;

QUrl newsPage(const QString& host)
{
    return QUrl(QStringLiteral("https://") + host + QLatin1String(path), QUrl::TolerantMode);
}

} // namespace

QUrl NewsFeed::address()
{
    // Only a loopback address is taken: the variable can never send the request elsewhere.
    const QString local = qEnvironmentVariable(localHostVariable);
    if (!local.isEmpty()) {
        const QUrl url = newsPage(local);
        if (url.isValid() && QHostAddress(url.host()).isLoopback()) {
            return url;
        }
    }
    return newsPage(QString::fromUtf8(BuildConfig::webHost));
}

QNetworkRequest NewsFeed::request(const QUrl& url, QSslConfiguration tls)
{
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // A compressed body could unpack to any size before its length is counted.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

void NewsFeed::showNews(QTextConsole* console, QByteArray body)
{
    body.replace(ruleTag, QByteArray(ruleLength, '_'));
    const int zero = body.indexOf('\0');
    if (zero >= 0) {
        body.truncate(zero);
    }
    if (!NewsShape::isShowable(body)) {
        showFailure(console);
        return;
    }
    console->appendHtml(QString::fromUtf8(body));
}

void NewsFeed::showFailure(QTextConsole* console)
{
    console->appendPlainText(
        QCoreApplication::translate("Vexto", "<Vexto> News nicht erreichbar!"));
}
