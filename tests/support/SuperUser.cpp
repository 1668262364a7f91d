/*
 * Compares the effective user ID with 0; on Windows the answer is false.
 */
#include "SuperUser.h"

#ifdef _WIN32

bool isSuperUser()
{
    return false;
}

#else

#include <unistd.h>

bool isSuperUser()
{
    return geteuid() == 0;
}

#endif
