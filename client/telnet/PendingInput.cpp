#include "telnet/PendingInput.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <poll.h>
#endif

#ifdef Q_OS_WIN

bool hasPendingInput(qintptr descriptor)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(static_cast<SOCKET>(descriptor), &readable);
    timeval now{0, 0};
    return select(0, &readable, nullptr, nullptr, &now) > 0;
}

#else

// An error or a hang-up counts too: reading is what reports them.
bool hasPendingInput(qintptr descriptor)
{
    pollfd socket{static_cast<int>(descriptor), POLLIN, 0};
    return ::poll(&socket, 1, 0) > 0;
}

#endif
