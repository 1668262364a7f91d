#pragma once

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

class QTextEdit;

// The news fragment fetched once at start-up and written into the console.
namespace NewsFeed {

// The news page on the game world's web server.
QUrl address();

// A GET request for url that verifies the server's certificate and speaks TLS 1.2 or later;
// the certificate authorities and the rest are taken from tls. A redirect is answered, not
// followed, and the body comes as it is, never compressed.
QNetworkRequest request(const QUrl& url,
                        QSslConfiguration tls = QSslConfiguration::defaultConfiguration());

// Insert at the console's text cursor, add no line break and do not scroll. News that would
// hold the console up for long is shown as the failure.
void showNews(QTextEdit* console, QByteArray body);
void showFailure(QTextEdit* console);

} // namespace NewsFeed
