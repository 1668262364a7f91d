/*
 * Runs openssl to write a certificate and its key into a temporary folder and loads both into
 * memory, because the folder is deleted when generate() returns.
 */
#include "TestCertificate.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

TestCertificate TestCertificate::generate()
{
    TestCertificate made;
    QTemporaryDir dir;
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // Merged channels let readAll() below return what openssl prints to stderr, which becomes the
    // error text.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                   "-keyout", keyPath, "-out", certPath});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        made.error = QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString();
        return made;
    }
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
        made.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        // The algorithm given here has to match the rsa:2048 in the arguments above; a key that
        // cannot be parsed stays null, and isValid() is then false.
        made.key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    }
    return made;
}
