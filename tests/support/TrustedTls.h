#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>

// The default TLS settings plus a test's certificate as an authority: a peer that shows it is
// accepted as if a system authority had signed it.
QSslConfiguration configurationTrusting(const QSslCertificate& certificate);

// While it lives, connections made with the default TLS settings accept the certificate; the
// defaults it found come back after, so no trust outlives the test that gave it.
class DefaultTlsTrust
{
public:
    explicit DefaultTlsTrust(const QSslCertificate& certificate);
    ~DefaultTlsTrust();
    DefaultTlsTrust(const DefaultTlsTrust&) = delete;
    DefaultTlsTrust& operator=(const DefaultTlsTrust&) = delete;

private:
    QSslConfiguration found;
};
