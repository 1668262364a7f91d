#pragma once

#include <QAbstractSocket>
#include <QString>

// What the connect button offers in a state the session announces; null for a state that
// leaves the caption as it is.
QString connectCaption(QAbstractSocket::SocketState state);
