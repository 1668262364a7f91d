#pragma once

#include <QByteArray>

#include <future>
#include <thread>

// Serves one text to the first client on 127.0.0.1 from a thread of its own, then closes.
// Gives up by itself when nobody connects or reads for a while.
class FloodServer
{
public:
    explicit FloodServer(QByteArray text);
    ~FloodServer();

    quint16 port();
    // Waits until the text is served and returns the CPU time the serving took.
    double finish();

private:
    void serve();

    QByteArray text;
    std::promise<quint16> portPromise;
    std::future<quint16> portFuture;
    std::thread thread;
    double cpuSeconds = 0;
};
