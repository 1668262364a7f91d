#pragma once

#include <QSslCertificate>
#include <QSslKey>

// A self-signed certificate for localhost and 127.0.0.1, made with the openssl command line
// at test time; null members when that failed (the message says why).
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    QString error;

    static TestCertificate generate();
    bool isValid() const { return !certificate.isNull() && !key.isNull(); }
};
