/*
 * Pulls the packed code out of an error text once, in the constructor, and keeps just its reason
 * part; the three queries then classify that number without looking at the text again. A text
 * without a code leaves the reason at -1, for which every query gives its negative answer.
 */
#include "telnet/TlsLibraryError.h"

#include <QRegularExpression>

namespace {

// The library's reason codes.
constexpr int alertReasonOffset = 1000;
constexpr int httpsProxyRequest = 155;
constexpr int httpRequest = 156;
constexpr int packetLengthTooLong = 198;
constexpr int unknownProtocol = 252;
constexpr int wrongVersionNumber = 267;
constexpr int unexpectedEof = 294;
constexpr int reasonMask = 0xfff;

} // namespace

TlsLibraryError::TlsLibraryError(const QString& errorText)
{
    static const QRegularExpression code(QStringLiteral("error:([0-9A-Fa-f]{8}):"));
    const QRegularExpressionMatch match = code.match(errorText);
    if (match.hasMatch()) {
        // Masking keeps the low twelve bits: 0A00042E becomes 0x42E, which is 1070, and
        // receivedAlert turns that into alert 70.
        reason = static_cast<int>(match.captured(1).toUInt(nullptr, 16) & reasonMask);
    }
}

int TlsLibraryError::receivedAlert() const
{
    return reason >= alertReasonOffset && reason < alertReasonOffset + 256
               ? reason - alertReasonOffset
               : -1;
}

bool TlsLibraryError::answerIsNotTls() const
{
    switch (reason) {
    case httpsProxyRequest:
    case httpRequest:
    case packetLengthTooLong:
    case unknownProtocol:
    case wrongVersionNumber:
        return true;
    default:
        return false;
    }
}

bool TlsLibraryError::provesTls() const
{
    // An answer cut off before its first record proves nothing.
    return reason >= 0 && reason != unexpectedEof && !answerIsNotTls();
}
