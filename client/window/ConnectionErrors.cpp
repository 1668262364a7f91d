/*
 * Picks one console message for a failed or ended connection. The socket's own end reason is
 * looked at first, and the general socket error decides only when that reason is None. TLS
 * failures take a detour: certificate errors are worded from the toolkit's list, other failures
 * from the library's error text by way of TlsLibraryError. An empty result means there is nothing
 * to print.
 */
#include "window/ConnectionErrors.h"

#include "telnet/TlsLibraryError.h"

#include <QCoreApplication>

namespace {

// Hides the member function name tr for these free functions; all messages share one translation
// context, and a text without a translation comes back as it stands.
QString tr(const char* text)
{
    return QCoreApplication::translate("Vexto", text);
}

// The certificate problems players meet, in German; the toolkit's text for the rest.
QString certificateProblem(const QSslError& error)
{
    // Several codes share a message where the player would read the same thing; their order in the
    // switch has no effect.
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return tr("das Zertifikat des Servers ist selbst signiert");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::CertificateUntrusted:
        return tr("dem Zertifikat des Servers wird nicht vertraut");
    case QSslError::HostNameMismatch:
        return tr("das Zertifikat gehört nicht zu diesem Servernamen");
    case QSslError::CertificateExpired:
        return tr("das Zertifikat des Servers ist abgelaufen");
    case QSslError::CertificateNotYetValid:
        return tr("das Zertifikat des Servers ist noch nicht gültig");
    case QSslError::CertificateRevoked:
        return tr("das Zertifikat des Servers wurde zurückgezogen");
    default:
        return error.errorString();
    }
}

// TLS alerts by their RFC 8446 numbers.
constexpr int handshakeFailure = 40;
constexpr int protocolVersion = 70;
constexpr int insufficientSecurity = 71;
constexpr int certificateRequired = 116;

// What a server that speaks TLS refused, in German where players can act on it.
QString tlsProblem(const QString& libraryText)
{
    const TlsLibraryError error(libraryText);
    // An alert is the server's own statement, so it is matched first. Reason 1116, for example,
    // gives alert 116 and the client certificate message; an alert without a case here goes on to
    // the general text below.
    switch (error.receivedAlert()) {
    case protocolVersion:
        return tr("der Server kann nur TLS-Versionen vor 1.2, die als unsicher gelten");
    case handshakeFailure:
    case insufficientSecurity:
        return tr("der Server lehnt die Verschlüsselung ab (kein gemeinsames Verfahren, oder er "
                  "verlangt ein Client-Zertifikat)");
    case certificateRequired:
        return tr("der Server verlangt ein Client-Zertifikat");
    default:
        break;
    }
    if (error.answerIsNotTls()) {
        return tr("der Server sendet Daten ohne TLS");
    }
    // The raw library text is kept in the message, since it is the only detail left for an
    // unrecognised failure.
    return tr("die TLS-Verbindung ist gescheitert (%1)").arg(libraryText);
}

QString tlsReason(const ConnectionFailure& failure)
{
    // Certificate errors name the cause more exactly than the library text, so they win when there
    // are any. Only the first is shown, and the check for an empty list must stay before first().
    if (!failure.tlsErrors.isEmpty()) {
        return certificateProblem(failure.tlsErrors.first());
    }
    return tlsProblem(failure.errorString);
}

} // namespace

QString connectionErrorText(const ConnectionFailure& failure)
{
    // There is no default label, so a compiler can warn when a new end reason has no message. Each
    // case except None returns, which keeps the socket error from replacing the more exact reason.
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
        // Uses tlsFailure, not errorString: for these end reasons the library's text is stored in
        // its own field.
        return tr("\n<Vexto> TLS-Fehler: %1").arg(tlsProblem(failure.tlsFailure));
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
    // Callers have to expect this empty text; a normal close by the server ends here too.
    default:
        return QString();
    }
}
