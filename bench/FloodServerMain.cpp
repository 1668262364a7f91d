// Serves the flood text once on 127.0.0.1 to any client, for comparisons with other clients:
// prints the port, serves the first connection, prints the serving's CPU time and ends. Ends
// by itself when nobody connects or reads for a while.
//
//     flood_server [--size MB] [--text plain|game|dense]      (default 20 MB of game text)

#include "FloodServer.h"
#include "FloodText.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {
constexpr qint64 megabyte = 1024 * 1024;
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption sizeOption(QStringList{"s", "size"}, "Flood size in MB (default 20).",
                                        "MB", "20");
    const QCommandLineOption textOption("text", "Kind of text: plain, game or dense.", "kind",
                                        "game");
    parser.addOption(sizeOption);
    parser.addOption(textOption);
    parser.addHelpOption();
    parser.process(app);

    FloodKind kind = FloodKind::Game;
    if (!floodKindNamed(parser.value(textOption), &kind)) {
        std::fprintf(stderr, "unknown kind of text: %s\n", qPrintable(parser.value(textOption)));
        return 1;
    }
    FloodServer server(
        floodText(qint64(parser.value(sizeOption).toDouble() * double(megabyte)), kind));
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    const double cpuSeconds = server.finish();
    std::fprintf(stderr, "served, %.2f s CPU\n", cpuSeconds);
    return 0;
}
