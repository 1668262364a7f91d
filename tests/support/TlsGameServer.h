#pragma once

#include "FakeGameServer.h"
#include "TestCertificate.h"

// The fake game server behind TLS: every accepted connection starts server encryption with
// the given certificate; what the test sends and receives is the plain telnet stream inside.
class TlsGameServer : public FakeGameServer
{
public:
    explicit TlsGameServer(TestCertificate identity) : identity(std::move(identity)) {}

protected:
    QTcpSocket* createSocket(qintptr descriptor) override;

private:
    TestCertificate identity;
};
