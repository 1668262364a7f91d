/*
 * Turns the record of a failed or ended connection into the one German message the console shows.
 * The end reason is judged first, and the socket error counts only when there is none. TLS trouble
 * is narrowed down further, from certificate errors if the socket reported them, otherwise from
 * the alert or other signs in the TLS library's text. The code keeps no state between calls.
 */
#include "session/ConnectionErrors.h"

#include "telnet/TlsLibraryError.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

QString tr(const char* text)
{
    // The context must equal the one in the QT_TRANSLATE_NOOP entries below, or the lookup misses
    // their translations and returns the source text.
    return QCoreApplication::translate("Vexto", text);
}

// The certificate problems players meet, in German, most basic first: a certificate nobody
// vouches for makes its other faults moot. The toolkit's text for the rest.
QString certificateProblem(const QList<QSslError>& errors)
{
    // A chain that ends in an authority this system does not know is not self-signed: only a
    // certificate that vouches for itself is.
    static const struct
    {
        // Codes in one row share one text; the order of the rows is their priority.
        std::vector<QSslError::SslError> errors;
        const char* text;
    } problems[] = {
        {{QSslError::SelfSignedCertificate},
         QT_TRANSLATE_NOOP("Vexto", "das Zertifikat des Servers ist selbst signiert")},
        {{QSslError::SelfSignedCertificateInChain, QSslError::UnableToGetLocalIssuerCertificate,
          QSslError::UnableToGetIssuerCertificate, QSslError::UnableToVerifyFirstCertificate,
          QSslError::CertificateUntrusted},
         QT_TRANSLATE_NOOP("Vexto", "das Zertifikat des Servers stammt von einer "
                                    "Zertifizierungsstelle, der dieses System nicht vertraut")},
        {{QSslError::CertificateRevoked},
         QT_TRANSLATE_NOOP("Vexto", "das Zertifikat des Servers wurde zurückgezogen")},
        {{QSslError::CertificateExpired},
         QT_TRANSLATE_NOOP("Vexto", "das Zertifikat des Servers ist abgelaufen")},
        {{QSslError::CertificateNotYetValid},
         QT_TRANSLATE_NOOP("Vexto", "das Zertifikat des Servers ist noch nicht gültig")},
        {{QSslError::HostNameMismatch},
         QT_TRANSLATE_NOOP("Vexto", "das Zertifikat gehört nicht zu diesem Servernamen")},
    };
    // Problems run in the outer loop, so the table's order decides and not the order in which the
    // errors were reported. With CertificateExpired listed before SelfSignedCertificate, the
    // player still reads that the certificate is self-signed.
    for (const auto& problem : problems) {
        for (const QSslError& error : errors) {
            if (std::find(problem.errors.begin(), problem.errors.end(), error.error()) !=
                problem.errors.end()) {
                // The table holds untranslated source text, since QT_TRANSLATE_NOOP only marks it;
                // the translation is looked up here, at each call.
                return tr(problem.text);
            }
        }
    }
    // Needs a list that is not empty, which tlsReason checks before it calls.
    return errors.first().errorString();
}

// TLS alerts by their RFC 8446 numbers.
constexpr int handshakeFailure = 40;
constexpr int protocolVersion = 70;
constexpr int insufficientSecurity = 71;
constexpr int internalError = 80;
constexpr int unrecognizedName = 112;
constexpr int certificateRequired = 116;

QString noCommonCipher()
{
    return tr("der Server lehnt die Verschlüsselung ab: er kennt kein Verfahren, das auch dieser "
              "Client beherrscht");
}

QString clientCertificateDemanded()
{
    return tr("der Server verlangt ein Client-Zertifikat");
}

// What a server that speaks TLS refused, in German, one text per cause.
QString tlsProblem(const QString& libraryText, const ConnectionFailure& failure)
{
    const TlsLibraryError error(libraryText);
    // A negative number counts as no alert received; zero is a valid alert number.
    const int alert = error.receivedAlert();
    switch (alert) {
    case protocolVersion:
        return tr("der Server kann nur TLS-Versionen vor 1.2, die als unsicher gelten");
    case handshakeFailure:
        // TLS 1.2 has no alert of its own for a missing client certificate; a server that
        // wants one says handshake_failure once this side has answered its hello.
        return failure.handshakeGotPastHello ? clientCertificateDemanded() : noCommonCipher();
    case insufficientSecurity:
        return noCommonCipher();
    case certificateRequired:
        return clientCertificateDemanded();
    case internalError:
        return tr("der Server meldet einen internen Fehler beim Aufbau der Verschlüsselung");
    case unrecognizedName:
        return tr("der Server antwortet nicht unter dem Namen %1; bitte die Adresse prüfen")
            .arg(failure.host);
    default:
        break;
    }
    // Alerts without a text of their own still show their number: 48 ends up as "TLS-Alarm 48".
    if (alert >= 0) {
        return tr("der Server hat den Aufbau der Verschlüsselung abgebrochen (TLS-Alarm %1)")
            .arg(alert);
    }
    // Asked only when no alert was found, as an alert already shows that the server speaks TLS.
    if (error.answerIsNotTls()) {
        return tr("der Server sendet Daten ohne TLS");
    }
    return tr("die TLS-Verbindung ist gescheitert (%1)").arg(libraryText);
}

QString tlsReason(const ConnectionFailure& failure)
{
    // Certificate errors name the cause more exactly than the general error string, so they win
    // when both are there.
    if (!failure.tlsErrors.isEmpty()) {
        return certificateProblem(failure.tlsErrors);
    }
    return tlsProblem(failure.errorString, failure);
}

} // namespace

QString connectionErrorText(const ConnectionFailure& failure)
{
    // Every reason but None returns from this switch. A HandshakeTimeout therefore gives the
    // timeout text even if the socket error is SslHandshakeFailedError.
    switch (failure.endReason) {
    case QTelnetSocket::EndReason::None:
        break;
    case QTelnetSocket::EndReason::NoTls:
        return tr("\n<Vexto> TLS-Fehler: dieser Server hat schon TLS gesprochen und antwortet "
                  "jetzt ohne; unverschlüsselt nur ohne Haken bei \"TLS\"");
    case QTelnetSocket::EndReason::NoTlsAnswer:
        return tr("\n<Vexto> TLS-Fehler: dieser Server hat schon TLS gesprochen und antwortet "
                  "jetzt nicht darauf; unverschlüsselt nur ohne Haken bei \"TLS\"");
    case QTelnetSocket::EndReason::TlsRefused:
    case QTelnetSocket::EndReason::TlsBroken:
        // The library's text comes from tlsFailure here, whereas the socket errors below go
        // through tlsReason, which reads errorString.
        return tr("\n<Vexto> TLS-Fehler: %1").arg(tlsProblem(failure.tlsFailure, failure));
    case QTelnetSocket::EndReason::HandshakeTimeout:
        return tr("\n<Vexto> TLS-Fehler: Zeitüberschreitung, der Server beendet den Aufbau der "
                  "Verschlüsselung nicht");
    case QTelnetSocket::EndReason::WriteBacklog:
        return tr("\n<Vexto> Fehler: der Server nimmt keine Daten mehr an, die Verbindung wurde "
                  "beendet");
    }
    switch (failure.error) {
    case QAbstractSocket::HostNotFoundError:
        return tr("\n<Vexto> Fehler: Host %1 nicht gefunden").arg(failure.host);
    case QAbstractSocket::ConnectionRefusedError:
        return tr("\n<Vexto> Fehler: Verbindung abgelehnt, auf Port %1 antwortet kein Server")
            .arg(failure.port);
    case QAbstractSocket::SocketTimeoutError:
        return tr("\n<Vexto> Fehler: Zeitüberschreitung, der Server antwortet nicht");
    case QAbstractSocket::NetworkError:
        return tr("\n<Vexto> Fehler: Netzwerk nicht erreichbar");
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return tr("\n<Vexto> TLS-Fehler: %1").arg(tlsReason(failure));
    // RemoteHostClosedError is among the errors that end here and give the empty text.
    default:
        return QString();
    }
}
