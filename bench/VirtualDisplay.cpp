#include "VirtualDisplay.h"

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Clear of the low numbers that desktops and hand-started servers use.
constexpr int firstDisplay = 200;
constexpr int lastDisplay = 999;
constexpr int maxStarts = 10;
constexpr auto startPatience = std::chrono::seconds(20);
constexpr auto pollInterval = std::chrono::milliseconds(20);

std::string lockFile(int n)
{
    return "/tmp/.X" + std::to_string(n) + "-lock";
}

std::string socketFile(int n)
{
    return "/tmp/.X11-unix/X" + std::to_string(n);
}

// Clients try the abstract name first, so a server holding only that one takes them over.
std::string abstractSocket(int n)
{
    return std::string(1, '\0') + socketFile(n);
}

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The process id of whoever listens on the unix socket at address, 0 when nobody does and -1
// when the listener cannot be told.
pid_t listenerOf(const std::string& address)
{
    sockaddr_un peer{};
    if (address.size() > sizeof peer.sun_path) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    peer.sun_family = AF_UNIX;
    std::memcpy(peer.sun_path, address.data(), address.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    pid_t listener = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), length) == 0) {
        ucred credentials{};
        socklen_t size = sizeof credentials;
        listener = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
                       ? credentials.pid
                       : -1;
    }
    close(fd);
    return listener;
}

pid_t lockHolder(int n)
{
    std::ifstream lock(lockFile(n));
    long holder = 0;
    return lock >> holder ? static_cast<pid_t>(holder) : 0;
}

// The server that answers on display n, under both of its names, is the process server.
bool answersAs(int n, pid_t server)
{
    return lockHolder(n) == server && listenerOf(socketFile(n)) == server &&
           listenerOf(abstractSocket(n)) == server;
}

} // namespace

bool VirtualDisplay::isFree(int n)
{
    return !exists(lockFile(n)) && !exists(socketFile(n)) && listenerOf(abstractSocket(n)) == 0;
}

VirtualDisplay::VirtualDisplay(const char* screenGeometry)
{
    int starts = 0;
    for (int n = firstDisplay; n <= lastDisplay && starts < maxStarts; ++n) {
        if (!isFree(n)) {
            continue;
        }
        ++starts;
        if (start(n, screenGeometry)) {
            return;
        }
    }
}

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

// With -displayfd Xvfb takes no lock file, so it is given its number; whether it holds that
// number is then checked from the outside.
bool VirtualDisplay::start(int n, const char* screenGeometry)
{
    const std::string display = ":" + std::to_string(n);
    pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        // Without -noreset the server forgets the root window's properties, such as the
        // accessibility bus, whenever its last client has gone.
        execlp("Xvfb", "Xvfb", display.c_str(), "-noreset", "-screen", "0", screenGeometry,
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + startPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        if (answersAs(n, pid)) {
            displayName = QString::fromStdString(display);
            return true;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    stop();
    return false;
}

void VirtualDisplay::stop()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}
