#pragma once

#include <QByteArray>
#include <QString>

// Readable byte literals for tests: "%FF%FD%18" is IAC DO TTYPE, "%%" a percent sign, every
// other character stands for itself. A malformed escape stops the test program.
QByteArray bytes(const char* escaped);

// The reverse, for messages: printable ASCII stays, every other byte (and '%') becomes %XX.
QString escaped(const QByteArray& data);
