/*
 * Makes short-lived RSA certificates for TLS tests by running the openssl command line in a
 * temporary directory. A certificate is either self-signed, for a server or an authority, or
 * requested and then signed by a given authority. The resulting PEM files are loaded into memory
 * before the directory goes away. On failure the certificate and key stay null and error holds the
 * reason.
 */
#include "TestCertificate.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int opensslTimeoutMs = 60000;
// Tests connect by address, so the IP entry is needed for host name checks to pass; the DNS entry
// covers localhost.
const char serverNames[] = "subjectAltName=IP:127.0.0.1,DNS:localhost";

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs openssl; on failure the made certificate's error says why.
bool runOpenSsl(const QStringList& arguments, TestCertificate& made)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started, one that runs past the limit and one that ends with a
    // nonzero code all count as failures. Since the channels are merged, readAll() includes what
    // openssl wrote to stderr.
    if (!openssl.waitForFinished(opensslTimeoutMs) || openssl.exitCode() != 0) {
        made.error = QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString();
        return false;
    }
    return true;
}

void readInto(TestCertificate& made, const QString& certPath, const QString& keyPath)
{
    made.certificate = QSslCertificate(readFile(certPath), QSsl::Pem);
    // The algorithm has to match the rsa:2048 keys requested below, or the key would come out
    // null.
    made.key = QSslKey(readFile(keyPath), QSsl::Rsa, QSsl::Pem);
}

TestCertificate selfSigned(const QString& subject, const QString& extension)
{
    TestCertificate made;
    QTemporaryDir dir;
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    // The -nodes option leaves the key unencrypted, so it can be read back without a passphrase.
    if (runOpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", subject,
                    "-addext", extension, "-keyout", keyPath, "-out", certPath},
                   made)) {
        readInto(made, certPath, keyPath);
    }
    return made;
}

} // namespace

TestCertificate TestCertificate::generate()
{
    return selfSigned(QStringLiteral("/CN=localhost"), QLatin1String(serverNames));
}

TestCertificate TestCertificate::generateAuthority()
{
    // CA:TRUE marks the certificate as one that may sign others, which generateIssuedBy() needs
    // from its authority.
    return selfSigned(QStringLiteral("/CN=Vexto Test Authority"),
                      QStringLiteral("basicConstraints=critical,CA:TRUE"));
}

TestCertificate TestCertificate::generateIssuedBy(const TestCertificate& authority)
{
    TestCertificate made;
    QTemporaryDir dir;
    const QString authorityPath = dir.filePath(QStringLiteral("authority.pem"));
    const QString authorityKeyPath = dir.filePath(QStringLiteral("authority-key.pem"));
    const QString requestPath = dir.filePath(QStringLiteral("request.pem"));
    const QString extensionPath = dir.filePath(QStringLiteral("extension.cnf"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    // openssl takes its inputs as files, so the authority is written out again from memory. The
    // names go into an extension file because they are added at the signing step, not in the
    // request.
    if (!writeFile(authorityPath, authority.certificate.toPem()) ||
        !writeFile(authorityKeyPath, authority.key.toPem()) ||
        !writeFile(extensionPath, QByteArray(serverNames) + '\n')) {
        made.error = QStringLiteral("cannot write to %1").arg(dir.path());
        return made;
    }
    // The second run reads the request that the first one writes, so it is skipped when the first
    // fails. The fixed serial number spares openssl a serial file.
    if (runOpenSsl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
                    keyPath, "-out", requestPath},
                   made) &&
        runOpenSsl({"x509", "-req", "-in", requestPath, "-CA", authorityPath, "-CAkey",
                    authorityKeyPath, "-set_serial", "2", "-days", "2", "-extfile", extensionPath,
                    "-out", certPath},
                   made)) {
        readInto(made, certPath, keyPath);
    }
    return made;
}
