#include "info/NewsFeed.h"

#include "BuildConfig.h"
#include "info/NewsShape.h"

#include <QCoreApplication>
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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // A compressed body could unpack to any size before its length is counted.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

void NewsFeed::showNews(QTextEdit* console, QByteArray body)
{
    body.replace(ruleTag, QByteArray(ruleLength, '_'));
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    if (!NewsShape::isShowable(body)) {
        showFailure(console);
        return;
    }
    console->textCursor().insertHtml(QString::fromUtf8(body));
}

void NewsFeed::showFailure(QTextEdit* console)
{
    console->textCursor().insertText(
        QCoreApplication::translate("Vexto", "<Vexto> News nicht erreichbar!"));
}
