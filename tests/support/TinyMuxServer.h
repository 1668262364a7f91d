#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A real MUSH server, Debian's TinyMUX, on a free port of 127.0.0.1, with a game of its own
// in a temporary folder: a fresh minimal database, a greeting, nothing else. The destructor
// stops it by its process ID; should the test die first, a watchdog shell between the two
// stops it when the test's end of their pipe closes.
//
//     TinyMuxServer mux;
//     QVERIFY2(mux.start(), qPrintable(mux.output()));
//     telnet.connectToHost("127.0.0.1", mux.port());   // then "create <name> <password>"
class TinyMuxServer
{
public:
    // The first line every connection gets.
    static constexpr const char* greeting = "Willkommen in der TinyMUX-Testwelt";

    TinyMuxServer();
    ~TinyMuxServer();
    TinyMuxServer(const TinyMuxServer&) = delete;
    TinyMuxServer& operator=(const TinyMuxServer&) = delete;

    static bool isInstalled();

    // Makes the game, starts the server and waits until it takes connections.
    bool start();
    quint16 port() const { return listening; }
    // What the server and the watchdog printed, or why the start failed.
    QString output() const { return QString::fromLocal8Bit(printed); }

private:
    bool makeGame(quint16 gamePort);
    bool takesConnections() const;

    QTemporaryDir dir;
    QProcess watchdog;
    QByteArray printed;
    qint64 serverPid = 0;
    quint16 listening = 0;
};
