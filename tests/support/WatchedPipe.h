#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// A named pipe, and a thread that notes whether anybody opens it for reading. Whoever does
// gets the given bytes and the end of the file, so a reader that should not be there does not
// hang. On POSIX systems the pipe lies in the given folder; Windows keeps its pipes in a
// namespace of their own (//./pipe/), so there the folder only names it.
class WatchedPipe
{
public:
    WatchedPipe(const QString& folder, const QByteArray& content);
    ~WatchedPipe();
    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    bool isMade() const { return made; }
    bool wasOpened() const { return opened; }
    QString path() const { return pipePath; }

private:
    void watch();

    QString pipePath;
    QByteArray content;
    bool made = false;
    void* handle = nullptr;
    std::atomic<bool> opened{false};
    std::atomic<bool> stop{false};
    std::thread watcher;
};
