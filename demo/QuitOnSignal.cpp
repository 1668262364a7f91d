/*
 * Turns SIGINT and SIGTERM into a normal Qt shutdown. The handler only writes a byte into a socket
 * pair; the notifier at the other end then runs quit() from the event loop, where Qt calls are
 * allowed. The pair is shared by the whole process, so only one instance may exist at a time.
 */
#include "QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Static storage, because a signal handler receives just the signal number and no object.
int signalPipe[2] = {-1, -1};
}

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        qFatal("vexto_demo_world: no socket pair for signal handling");
    }
    notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitOnSignal::quit);

    struct sigaction action = {};
    action.sa_handler = &QuitOnSignal::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    // Default handling returns first, so a late signal cannot make the handler write to a closed
    // descriptor. The notifier likewise goes before the descriptor it watches.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    delete notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
}

void QuitOnSignal::handle(int)
{
    const char byte = 1;
    // write() is among the few calls POSIX permits inside a signal handler.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

void QuitOnSignal::quit()
{
    char byte;
    // Takes the byte out again; otherwise the descriptor would stay readable and the notifier
    // would keep firing.
    [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
    QCoreApplication::quit();
}
