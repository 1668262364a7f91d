/*
 * Cuts each console prefix out of its own copy of a message.
 */
#include "window/StatusText.h"

namespace {
constexpr char consolePrefix[] = "\n<Vexto> ";
} // namespace

QString statusBarText(QString text)
{
    return text.remove(QLatin1String(consolePrefix));
}
