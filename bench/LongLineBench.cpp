// Streams flood text into a shown console, once as it is and once with every line end taken
// out, and prints how the cost of one chunk develops: appending to one endless paragraph
// should cost no more than appending lines.

#include "FloodText.h"
#include "RelayoutTimer.h"
#include "console/ConsoleLayout.h"
#include "console/QTextConsole.h"
#include "session/IncomingText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// As one read of the socket delivers it.
constexpr int chunkLength = 1500;
constexpr int windowChunks = 1000;
// The event loop runs between reads; paints come at its pace.
constexpr int chunksPerEventLoopTurn = 8;
constexpr qint64 megabyte = 1024 * 1024;

// The player reads back to a place in the history, then moves the mouse across the view: the
// longest either took.
struct ReadingTimes
{
    double scrollMs = 0;
    double mouseMs = 0;
};

ReadingTimes readBack(QApplication& app, QTextConsole& console)
{
    constexpr int moves = 40;
    ReadingTimes times;
    QScrollBar* bar = console.verticalScrollBar();
    QWidget* viewport = console.viewport();
    QElapsedTimer timer;
    for (const int percent : {10, 50, 90, 30, 70}) {
        timer.start();
        bar->setValue(int(qint64(bar->maximum()) * percent / 100));
        app.processEvents();
        times.scrollMs = std::max(times.scrollMs, double(timer.nsecsElapsed()) / 1e6);
        for (int i = 0; i < moves; ++i) {
            const QPoint at(viewport->width() * i / moves, viewport->height() * i / moves);
            timer.start();
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            app.processEvents();
            times.mouseMs = std::max(times.mouseMs, double(timer.nsecsElapsed()) / 1e6);
        }
    }
    return times;
}

double medianMicros(std::vector<qint64> nanos)
{
    if (nanos.empty()) {
        return 0.0;
    }
    std::nth_element(nanos.begin(), nanos.begin() + qint64(nanos.size() / 2), nanos.end());
    return double(nanos[nanos.size() / 2]) / 1000.0;
}

void stream(QApplication& app, const QString& text, const char* name)
{
    QTextConsole console;
    console.resize(900, 600);
    console.show();
    app.processEvents();
    auto* layout = qobject_cast<ConsoleLayout*>(console.document()->documentLayout());

    std::vector<qint64> nanos;
    std::vector<qint64> laidOut;
    QElapsedTimer total;
    total.start();
    // As from the network: bytes, through the reader that holds back what a chunk cuts.
    const QByteArray bytes = text.toUtf8();
    IncomingText incoming;
    for (int at = 0, chunk = 0; at < bytes.size(); at += chunkLength, ++chunk) {
        const qint64 charactersBefore = layout ? layout->charactersLaidOut() : 0;
        QElapsedTimer timer;
        timer.start();
        console.appendAnsiText(
            incoming.take(bytes.constData() + at, std::min(chunkLength, bytes.size() - at)));
        nanos.push_back(timer.nsecsElapsed());
        laidOut.push_back(layout ? layout->charactersLaidOut() - charactersBefore : 0);
        if (chunk % chunksPerEventLoopTurn == 0) {
            app.processEvents();
        }
    }
    console.appendAnsiText(incoming.flush());
    const double seconds = double(total.nsecsElapsed()) / 1e9;

    // A zoom step afterwards: the longest the event loop stays away until all is measured.
    const ReadingTimes reading = readBack(app, console);
    const RelayoutTimes zoom = timeRelayout(layout, [&] { console.zoomIn(1); });
    const size_t window = std::min<size_t>(windowChunks, nanos.size() / 2);
    auto slice = [](const std::vector<qint64>& all, size_t from, size_t count) {
        return std::vector<qint64>(all.begin() + qint64(from), all.begin() + qint64(from + count));
    };
    auto mostOf = [](const std::vector<qint64>& values) {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    };
    const size_t last = nanos.size() - window;
    std::printf("%-12s %.1f MB in %zu chunks, %zu paragraphs, %.2f MB/s\n", name,
                double(text.size()) / double(megabyte), nanos.size(),
                size_t(console.document()->blockCount()),
                double(text.size()) / double(megabyte) / seconds);
    std::printf("%-12s median chunk first %zu: %.1f us, last %zu: %.1f us; characters laid out "
                "per chunk at most first %lld, last %lld\n",
                "", window, medianMicros(slice(nanos, 0, window)), window,
                medianMicros(slice(nanos, last, window)), mostOf(slice(laidOut, 0, window)),
                mostOf(slice(laidOut, last, window)));
    std::printf("%-12s reading back: longest scroll to a new place %.1f ms, longest mouse move "
                "%.1f ms\n",
                "", reading.scrollMs, reading.mouseMs);
    std::printf("%-12s zoom step: longest block %.0f ms, all measured in %.0f ms\n", "",
                zoom.longestBlockMs, zoom.allMeasuredMs);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringList{"s", "size"}, "Text size in MB (default 8).",
                                        "MB", "8");
    parser.addOption(sizeOption);
    parser.process(app);
    const qint64 bytes = qint64(parser.value(sizeOption).toDouble() * double(megabyte));

    const QString lines = QString::fromUtf8(floodText(bytes));
    QString oneLine = lines;
    oneLine.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // As in the client, the flood follows the client's own first line.
    oneLine.prepend(QStringLiteral("<Vexto> Verbunden.\r\n"));
    stream(app, lines, "lines");
    stream(app, oneLine, "one line");
    return 0;
}
