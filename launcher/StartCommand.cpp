#include "StartCommand.h"

#include <string>

#ifdef _WIN32
#include "WideText.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
extern char** environ;
#endif

#ifdef _WIN32

// The command interpreter's start detaches the program and returns at once. The interpreter
// is a console program: without CREATE_NO_WINDOW it would open the console window this
// launcher, a Windows program, exists to avoid. It is taken from the system folder, never
// from the current one.
bool startCommand(const char* relativePath)
{
    wchar_t systemFolder[MAX_PATH];
    const UINT folderLength = GetSystemDirectoryW(systemFolder, MAX_PATH);
    if (folderLength == 0 || folderLength >= MAX_PATH) {
        return false;
    }
    std::wstring path = wideText(relativePath);
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    const std::wstring interpreter = std::wstring(systemFolder) + L"\\cmd.exe";
    std::wstring commandLine = L"cmd.exe /d /c start \"\" \"" + path + L"\"";

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(interpreter.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    // start returns as soon as the client runs, or with an error code when it cannot.
    DWORD exitCode = 1;
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return ended && exitCode == 0;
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
