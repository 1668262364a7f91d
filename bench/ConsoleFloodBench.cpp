// Floods a real console through a loopback socket and prints throughput, memory and
// how the cost of one chunk develops as the document grows.

#include "FloodServer.h"
#include "FloodText.h"
#include "console/QTextConsole.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QHostAddress>
#include <QScrollBar>
#include <QTcpSocket>

#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

constexpr qint64 readSize = 1500;
constexpr int windowChunks = 1000;
constexpr qint64 megabyte = 1024 * 1024;

qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

// CR LF becomes LF, also when the pair is split between two reads.
class LineEndFolder
{
public:
    QByteArray fold(const QByteArray& raw)
    {
        QByteArray folded;
        folded.reserve(raw.size() + 1);
        for (const char c : raw) {
            if (pendingCr && c != '\n') {
                folded += '\r';
            }
            pendingCr = c == '\r';
            if (!pendingCr) {
                folded += c;
            }
        }
        return folded;
    }

private:
    bool pendingCr = false;
};

// What the main window does with one received chunk.
void showChunk(QTextConsole& console, const char* bytes, int count)
{
    const void* nul = std::memchr(bytes, '\0', size_t(count));
    const int length = nul ? int(static_cast<const char*>(nul) - bytes) : count;
    console.appendAnsiText(QString::fromUtf8(bytes, length));
    console.verticalScrollBar()->setValue(console.verticalScrollBar()->maximum());
}

double meanMicros(const std::vector<qint64>& nanos, size_t from, size_t count)
{
    qint64 sum = 0;
    for (size_t i = from; i < from + count; ++i) {
        sum += nanos[i];
    }
    return count ? double(sum) / double(count) / 1000.0 : 0.0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringList{"s", "size"}, "Flood size in MB (default 20).",
                                        "MB", "20");
    parser.addOption(sizeOption);
    const QCommandLineOption noShapingOption(
        "prefer-no-shaping", "Console font with QFont::PreferNoShaping (no kerning or ligatures).");
    parser.addOption(noShapingOption);
    parser.process(app);
    const qint64 floodBytes = qint64(parser.value(sizeOption).toDouble() * double(megabyte));

    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf"));
    QTextConsole console;
    console.setFocusPolicy(Qt::NoFocus);
    console.setCursorWidth(0);
    // The main window's console font; shaping can be left out to show what that would save.
    QFont font(QStringLiteral("Consolas"), 13, 1, false);
    if (parser.isSet(noShapingOption)) {
        font.setStyleStrategy(QFont::PreferNoShaping);
    }
    console.setFont(font);
    console.resize(1000, 700);
    console.show();
    app.processEvents();

    const QByteArray flood = floodText(floodBytes);
    const qint64 floodLines = flood.count('\n');
    FloodServer server(flood);
    const qint64 rssBefore = statusKilobytes("VmRSS:");

    QTcpSocket socket;
    LineEndFolder folder;
    std::vector<qint64> sinkNanos;
    std::vector<qint64> arrivalNanos;
    QElapsedTimer clock;
    qint64 received = 0;
    auto readAll = [&] {
        if (!clock.isValid()) {
            clock.start();
        }
        while (socket.bytesAvailable() > 0) {
            const QByteArray raw = socket.read(readSize);
            received += raw.size();
            const QByteArray chunk = folder.fold(raw);
            const qint64 start = clock.nsecsElapsed();
            showChunk(console, chunk.constData(), chunk.size());
            const qint64 end = clock.nsecsElapsed();
            arrivalNanos.push_back(start);
            sinkNanos.push_back(end - start);
        }
    };
    QObject::connect(&socket, &QTcpSocket::readyRead, readAll);
    QObject::connect(&socket, &QTcpSocket::disconnected, &app, [&] {
        readAll();
        app.quit();
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &app, [&] {
        if (socket.error() != QAbstractSocket::RemoteHostClosedError) {
            std::fprintf(stderr, "socket error: %s\n", qPrintable(socket.errorString()));
            app.quit();
        }
    });
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    app.exec();
    app.processEvents();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    const qint64 rssAfter = statusKilobytes("VmRSS:");
    const qint64 storedLines = console.document()->blockCount();
    const size_t chunks = sinkNanos.size();
    const size_t window = std::min<size_t>(windowChunks, chunks / 2);
    const double sinkSeconds =
        double(std::accumulate(sinkNanos.begin(), sinkNanos.end(), qint64(0))) / 1e9;
    auto wallMicros = [&](size_t from) {
        return window > 1 ? double(arrivalNanos[from + window - 1] - arrivalNanos[from]) /
                                double(window - 1) / 1000.0
                          : 0.0;
    };

    std::printf("flood            %.1f MB, %lld lines, received %.1f MB in %zu chunks\n",
                double(flood.size()) / double(megabyte), floodLines,
                double(received) / double(megabyte), chunks);
    std::printf("throughput       %.2f MB/s, %.0f lines/s (wall), %.0f lines/s (in the sink)\n",
                double(received) / double(megabyte) / seconds, double(floodLines) / seconds,
                double(floodLines) / sinkSeconds);
    std::printf("memory           peak RSS %.1f MB, %.0f bytes per stored line (%lld lines)\n",
                double(statusKilobytes("VmHWM:")) / 1024.0,
                double(rssAfter - rssBefore) * 1024.0 / double(storedLines), storedLines);
    std::printf("chunk cost       first %zu: %.1f us in sink, %.1f us wall; last %zu: %.1f us in "
                "sink, %.1f us wall\n",
                window, meanMicros(sinkNanos, 0, window), wallMicros(0), window,
                meanMicros(sinkNanos, chunks - window, window), wallMicros(chunks - window));
    return 0;
}
