#pragma once

#include <QByteArray>

// MUD-like output: 80-character lines with umlauts and several colour changes each, CR LF ends.
QByteArray floodText(qint64 bytes);
