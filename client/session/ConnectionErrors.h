#pragma once

#include "telnet/QTelnetSocket.h"

#include <QAbstractSocket>
#include <QList>
#include <QSslError>
#include <QString>

// What went wrong with a connection attempt or a connection, as the player reads it in the
// console; empty for a normal close by the server and for errors nobody can act on.
struct ConnectionFailure
{
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    QList<QSslError> tlsErrors;
    QString errorString; // the toolkit's own, English text
    QString host;
    int port = 0;
    QTelnetSocket::EndReason endReason = QTelnetSocket::EndReason::None;
    QString tlsFailure; // the TLS library's text, for the TLS end reasons
    bool handshakeGotPastHello = false;
};

QString connectionErrorText(const ConnectionFailure& failure);
