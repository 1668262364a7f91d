/*
 * Creates a named pipe and runs a thread that waits for a reader, records the opening and hands
 * over the content. The constructor starts the thread only when the pipe was made, and the
 * destructor sets the stop flag and joins it. The two threads share the atomic flags; path,
 * content and handle are set before the thread starts and stay unchanged while it runs.
 */
#include "WatchedPipe.h"

#include <QFile>
#include <QUuid>

#include <chrono>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::chrono_literals;

namespace {

// How often the watcher looks for a reader.
constexpr auto watchInterval = 5ms;

} // namespace

#ifdef _WIN32

WatchedPipe::WatchedPipe(const QString& folder, const QByteArray& content) : content(content)
{
    Q_UNUSED(folder);
    pipePath =
        QStringLiteral("//./pipe/vexto-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The Windows call needs backslashes, while path() gives out the form with forward slashes.
    const std::wstring name = QString(pipePath).replace('/', '\\').toStdWString();
    handle = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                              PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                              DWORD(content.size()), 0, 0, nullptr);
    made = handle != INVALID_HANDLE_VALUE;
    if (made) {
        watcher = std::thread([this] { watch(); });
    }
}

WatchedPipe::~WatchedPipe()
{
    // The flag must be set before the join, since a watcher without a reader ends only when it
    // sees it.
    stop = true;
    if (watcher.joinable()) {
        watcher.join();
    }
    // The watcher uses the handle until it ends, so closing has to wait for the join.
    if (made) {
        CloseHandle(handle);
    }
}

void WatchedPipe::watch()
{
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const BOOL waiting = ConnectNamedPipe(handle, &overlapped);
    // A reader that opened the pipe between its creation and this call is reported as an error
    // code, not through the event, and would otherwise be missed.
    bool connected = !waiting && GetLastError() == ERROR_PIPE_CONNECTED;
    while (!connected && !stop) {
        connected =
            WaitForSingleObject(overlapped.hEvent, DWORD(watchInterval.count())) == WAIT_OBJECT_0;
    }
    if (connected) {
        opened = true;
        DWORD written = 0;
        WriteFile(handle, content.constData(), DWORD(content.size()), &written, nullptr);
        // Disconnecting discards what the reader has not yet read, so the flush first waits until
        // it has read everything.
        FlushFileBuffers(handle);
        DisconnectNamedPipe(handle);
    } else {
        // CancelIo() covers requests of the calling thread, so it has to run here, where the
        // connect was issued.
        CancelIo(handle);
    }
    CloseHandle(overlapped.hEvent);
}

#else

WatchedPipe::WatchedPipe(const QString& folder, const QByteArray& content)
    : pipePath(folder + QStringLiteral("/pipe")), content(content)
{
    // mkfifo() fails when the path already exists or the folder is missing; then no thread starts
    // and isMade() is false.
    made = mkfifo(QFile::encodeName(pipePath).constData(), 0600) == 0;
    if (made) {
        watcher = std::thread([this] { watch(); });
    }
}

WatchedPipe::~WatchedPipe()
{
    stop = true;
    if (watcher.joinable()) {
        watcher.join();
    }
}

void WatchedPipe::watch()
{
    const QByteArray name = QFile::encodeName(pipePath);
    while (!stop) {
        // Opening the writing end without waiting succeeds only while a reader has it open.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            opened = true;
            [[maybe_unused]] const ssize_t written =
                ::write(fd, content.constData(), content.size());
            ::close(fd);
        }
        // The loop goes on after a reader was served, so a later one gets the content too, whereas
        // the Windows watcher ends after one.
        std::this_thread::sleep_for(watchInterval);
    }
}

#endif
