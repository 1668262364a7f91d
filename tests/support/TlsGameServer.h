#pragma once

#include "FakeGameServer.h"
#include "TestCertificate.h"

// The fake game server behind TLS: every accepted connection starts server encryption with
// the given certificate; what the test sends and receives is the plain telnet stream inside.
// Switched to plain, it accepts the next connections as a plain game server on the same port.
class TlsGameServer : public FakeGameServer
{
public:
    explicit TlsGameServer(TestCertificate identity) : identity(std::move(identity)) {}

    void setEncrypting(bool on) { encrypting = on; }

protected:
    QTcpSocket* createSocket(qintptr descriptor) override;

private:
    TestCertificate identity;
    bool encrypting = true;
};
