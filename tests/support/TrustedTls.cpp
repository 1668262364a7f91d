/*
 * Adds a certificate to a copy of the default TLS settings, and makes that copy the process-wide
 * default for as long as a guard object lives.
 */
#include "TrustedTls.h"

QSslConfiguration configurationTrusting(const QSslCertificate& certificate)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(certificate);
    return tls;
}

DefaultTlsTrust::DefaultTlsTrust(const QSslCertificate& certificate)
    : found(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration::setDefaultConfiguration(configurationTrusting(certificate));
}

DefaultTlsTrust::~DefaultTlsTrust()
{
    QSslConfiguration::setDefaultConfiguration(found);
}
