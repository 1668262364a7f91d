#pragma once

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

class QNetworkReply;
class QTextConsole;

// The news fragment fetched once at start-up and written into the console.
namespace NewsFeed {

// The news page on the game world's web server; on the host given by the environment variable
// VEXTO_NEWS_HOST instead ("127.0.0.1:1"), when that is a loopback address with or without port.
QUrl address();

// A GET request for url that verifies the server's certificate and speaks TLS 1.2 or later;
// the certificate authorities and the rest are taken from tls.
QNetworkRequest request(const QUrl& url,
                        QSslConfiguration tls = QSslConfiguration::defaultConfiguration());

// Appends the finished reply to the console: the news as HTML, or one failure
// line. Adds no line break and does not scroll.
void showReply(QTextConsole* console, QNetworkReply* reply);

} // namespace NewsFeed
