#pragma once

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

class QTextConsole;

// The news fragment fetched once at start-up and written into the console.
namespace NewsFeed {

// The news page on the game world's web server; on the host given by the environment variable
// VEXTO_NEWS_HOST instead ("127.0.0.1:1"), when that is a loopback address with or without port.
QUrl address();

// A GET request for url that verifies the server's certificate and speaks TLS 1.2 or later;
// the certificate authorities and the rest are taken from tls. A redirect is answered, not
// followed, and the body comes as it is, never compressed.
QNetworkRequest request(const QUrl& url,
                        QSslConfiguration tls = QSslConfiguration::defaultConfiguration());

// Append to the end of the console, add no line break and do not scroll. News that would
// hold the console up for long is shown as the failure.
void showNews(QTextConsole* console, QByteArray body);
void showFailure(QTextConsole* console);

} // namespace NewsFeed
