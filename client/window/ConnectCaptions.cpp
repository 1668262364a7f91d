/*
 * Finds the connect button's caption for a socket state by searching a small table and translating
 * the match when asked.
 */
#include "window/ConnectCaptions.h"

#include <QCoreApplication>

namespace {

struct ConnectCaption
{
    QAbstractSocket::SocketState state;
    const char* caption;
};
constexpr ConnectCaption connectCaptions[] = {
    {QAbstractSocket::UnconnectedState, QT_TRANSLATE_NOOP("Vexto", "Verbinde")},
    {QAbstractSocket::HostLookupState, QT_TRANSLATE_NOOP("Vexto", "Abbrechen")},
    {QAbstractSocket::ConnectedState, QT_TRANSLATE_NOOP("Vexto", "Trennen")},
    {QAbstractSocket::BoundState, QT_TRANSLATE_NOOP("Vexto", "- - - -")},
    {QAbstractSocket::ListeningState, QT_TRANSLATE_NOOP("Vexto", "- - - -")},
    {QAbstractSocket::ClosingState, QT_TRANSLATE_NOOP("Vexto", "Schließen erzwingen")},
};

} // namespace

QString connectCaption(QAbstractSocket::SocketState state)
{
    for (const ConnectCaption& row : connectCaptions) {
        if (row.state == state) {
            return QCoreApplication::translate("Vexto", row.caption);
        }
    }
    // ConnectingState has no row and ends here: the null string lets the caption from the host
    // lookup, Abbrechen, stay while the connection is being made.
    return QString();
}
