#include "OpenSslServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {
constexpr int startTimeoutMs = 10000;

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
} // namespace

OpenSslServer::OpenSslServer(const TestCertificate& identity, QStringList options)
    : identity(identity), options(std::move(options))
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process, &QProcess::readyRead, [this] { printed += process.readAll(); });
}

OpenSslServer::~OpenSslServer()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(startTimeoutMs);
    }
}

bool OpenSslServer::start()
{
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    if (!writeFile(cert, identity.certificate.toPem()) || !writeFile(key, identity.key.toPem())) {
        return false;
    }
    // Port 0: the server names the port it got. In its usual mode the Windows build takes a
    // stdin that is no console as always ready and blocks reading it, never serving the
    // connection; the web mode reads no stdin.
    process.start(QStringLiteral("openssl"),
                  QStringList{"s_server", "-www", "-accept", "127.0.0.1:0", "-naccept", "1",
                              "-cert", cert, "-key", key} +
                      options);
    static const QRegularExpression accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
    return QTest::qWaitFor(
               [this] {
                   const QRegularExpressionMatch match = accept.match(output());
                   if (match.hasMatch()) {
                       listening = static_cast<quint16>(match.captured(1).toUInt());
                   }
                   return listening != 0 || process.state() == QProcess::NotRunning;
               },
               startTimeoutMs) &&
           listening != 0;
}
