#include "VirtualDisplay.h"

#ifdef _WIN32

// Windows has no X server to start: the name stays empty and the benchmark says so.
VirtualDisplay::VirtualDisplay() = default;
VirtualDisplay::~VirtualDisplay() = default;

#else

#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int startPatienceMs = 20000;
const char* const screenGeometry = "1600x1200x24";

} // namespace

VirtualDisplay::VirtualDisplay()
{
    int displayPipe[2];
    if (pipe(displayPipe) != 0) {
        return;
    }
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(displayPipe[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(displayPipe[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screenGeometry,
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(displayPipe[1]);
    if (pid < 0) {
        close(displayPipe[0]);
        return;
    }
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    pollfd ready{displayPipe[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, startPatienceMs) == 1 && read(displayPipe[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(displayPipe[0]);
    if (!number.empty()) {
        displayName = QStringLiteral(":") + QString::fromStdString(number);
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

#endif
