#pragma once

#include "FakeGameServer.h"
#include "TestCertificate.h"

#include <QSsl>

// The fake game server behind TLS: every accepted connection starts server encryption with
// the given certificate; what the test sends and receives is the plain telnet stream inside.
// Switched to plain, it accepts the next connections as a plain game server on the same port.
// It can be held to one protocol version.
class TlsGameServer : public FakeGameServer
{
public:
    explicit TlsGameServer(TestCertificate identity) : identity(std::move(identity)) {}

    void setEncrypting(bool on) { encrypting = on; }
    void setProtocol(QSsl::SslProtocol version) { protocol = version; }

protected:
    QTcpSocket* createSocket(qintptr descriptor) override;

private:
    TestCertificate identity;
    bool encrypting = true;
    QSsl::SslProtocol protocol = QSsl::TlsV1_2OrLater;
};
