#include "StartCommand.h"

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <spawn.h>
#include <unistd.h>
extern char** environ;
#endif

#ifdef _WIN32

void startCommand(const char* relativePath)
{
    // The command interpreter's start detaches the program and returns at once.
    std::system((std::string("start ") + relativePath).c_str());
}

#else

// What "start" does on Windows: a new session, so the client outlives the launcher's
// terminal, the launcher's streams closed in the child, no wait.
void startCommand(const char* relativePath)
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) == 0) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
        pid_t child = 0;
        char* const argv[] = {const_cast<char*>(relativePath), nullptr};
        posix_spawn(&child, relativePath, &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    posix_spawnattr_destroy(&attributes);
}

#endif
