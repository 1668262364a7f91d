#include "StartCommand.h"

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
extern char** environ;
#endif

#ifdef _WIN32

bool startCommand(const char* relativePath)
{
    // The command interpreter's start detaches the program and returns at once.
    std::system((std::string("start ") + relativePath).c_str());
    return true;
}

#else

// What "start" does on Windows: a new session, so the client outlives the launcher's
// terminal, none of the launcher's streams in the child (a caller reading the launcher's
// output must not wait for the game to end), no wait.
bool startCommand(const char* relativePath)
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return false;
    }
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    bool started = false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) == 0) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        char* const argv[] = {const_cast<char*>(relativePath), nullptr};
        started = posix_spawn(&child, relativePath, &actions, &attributes, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    posix_spawnattr_destroy(&attributes);
    return started;
}

#endif
