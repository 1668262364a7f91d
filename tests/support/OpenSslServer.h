#pragma once

#include "TestCertificate.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A real TLS server from the openssl command line on 127.0.0.1, for the TLS that Qt's own
// server side cannot offer or does not refuse the way servers out there do: old protocol
// versions only, no cipher the client shares, a demand for a client certificate. It takes one
// connection and then ends; the destructor ends it in any case.
//
//     OpenSslServer server(identity, {"-tls1_2", "-Verify", "1"});
//     QVERIFY2(server.start(), qPrintable(server.output()));
//     telnet.connectToHost("127.0.0.1", server.port());
class OpenSslServer
{
public:
    OpenSslServer(const TestCertificate& identity, QStringList options);
    ~OpenSslServer();
    OpenSslServer(const OpenSslServer&) = delete;
    OpenSslServer& operator=(const OpenSslServer&) = delete;

    // Starts the server and waits until it listens.
    bool start();
    quint16 port() const { return listening; }
    QString output() const { return QString::fromLocal8Bit(printed); }

private:
    TestCertificate identity;
    QStringList options;
    QTemporaryDir dir;
    QProcess process;
    QByteArray printed;
    quint16 listening = 0;
};
