/*
 * Reads the options, sets up the ways to stop, starts the server and hands control to the event
 * loop. The process ends with 2 for a bad option value, 1 when the port cannot be opened, and
 * otherwise with the result of the loop.
 */
#include "DemoServer.h"
#include "QuitOnSignal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {
constexpr quint16 defaultPort = 4712;
}

// A tiny German game world on 127.0.0.1 to try the client against:
//     vexto_demo_world [--port 4712] [--seconds N]
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vexto_demo_world"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Eldrakar demo world on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("TCP port on 127.0.0.1 (0 picks a free one)."),
        QStringLiteral("port"), QString::number(defaultPort));
    const QCommandLineOption secondsOption(
        QStringLiteral("seconds"), QStringLiteral("Stop by itself after this many seconds."),
        QStringLiteral("seconds"));
    parser.addOption(portOption);
    parser.addOption(secondsOption);
    // Handles --help and unknown options by ending the process itself, so the code below sees only
    // a command line that parsed.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // Checked before the cast to quint16 further down, which would turn 65536 into 0 and so ask
    // for a free port. showHelp does not return, so the port is in range from here on.
    if (!portOk || port > 65535) {
        parser.showHelp(2);
    }

    QuitOnSignal quitOnSignal;
    if (parser.isSet(secondsOption)) {
        bool secondsOk = false;
        const int seconds = parser.value(secondsOption).toInt(&secondsOk);
        if (!secondsOk || seconds <= 0) {
            parser.showHelp(2);
        }
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    }

    DemoServer server;
    if (!server.start(static_cast<quint16>(port))) {
        std::fprintf(stderr, "vexto_demo_world: cannot listen on 127.0.0.1:%u: %s\n", port,
                     qPrintable(server.errorString()));
        return 1;
    }
    // The port is asked of the server, since with --port 0 the number is known only after
    // listening.
    std::printf("Eldrakar demo world listening on 127.0.0.1:%u\n"
                "Connect the client to 127.0.0.1, port %u. The world speaks plain telnet only: "
                "with TLS checked the client says so and connects unencrypted. "
                "Demo login: name gast, password demo (any others work as well).\n",
                server.serverPort(), server.serverPort());
    // A piped stdout is buffered, and exec blocks; without the flush a reader waiting for the port
    // would not get it.
    std::fflush(stdout);
    return app.exec();
}
