#pragma once

#include <QSslCertificate>
#include <QSslKey>

// Certificates made with the openssl command line at test time; null members when that failed
// (the message says why). The server certificates are for localhost and 127.0.0.1.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    QString error;

    // A self-signed server certificate.
    static TestCertificate generate();
    // A certificate authority of the test's own, which no system trusts.
    static TestCertificate generateAuthority();
    // A server certificate that the authority signed.
    static TestCertificate generateIssuedBy(const TestCertificate& authority);
    bool isValid() const { return !certificate.isNull() && !key.isNull(); }
};
