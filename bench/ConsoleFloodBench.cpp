// Floods the real main window through a loopback telnet connection and prints throughput,
// CPU time, memory, the longest time the event loop was blocked, and how the cost of one chunk
// develops as the console document grows. Offscreen, or on an Xvfb of its own through the xcb
// platform as a player's screen works, with painting and the X connection.

#include "FloodServer.h"
#include "FloodText.h"
#include "PaintCounter.h"
#include "ProcessUsage.h"
#include "RelayoutTimer.h"
#include "VirtualDisplay.h"
#include "console/ConsoleLayout.h"
#include "settings/SettingsModel.h"
#include "telnet/QTelnetSocket.h"
#include "window/Vexto.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHostAddress>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int windowChunks = 1000;
constexpr qint64 megabyte = 1024 * 1024;
// The event loop is looked at this often; a longer gap between two looks is a block.
constexpr int loopProbeMs = 2;
// CPU time is also given for this much text, to compare floods of other sizes.
constexpr double cpuComparisonMegabytes = 20;

double meanMicros(const std::vector<qint64>& nanos, size_t from, size_t count)
{
    qint64 sum = 0;
    for (size_t i = from; i < from + count; ++i) {
        sum += nanos[i];
    }
    return count ? double(sum) / double(count) / 1000.0 : 0.0;
}

// Less sensitive than the mean to the odd chunk that other load on the machine delays.
double medianMicros(const std::vector<qint64>& nanos, size_t from, size_t count)
{
    if (count == 0) {
        return 0.0;
    }
    std::vector<qint64> window(nanos.begin() + qint64(from), nanos.begin() + qint64(from + count));
    std::nth_element(window.begin(), window.begin() + qint64(count / 2), window.end());
    return double(window[count / 2]) / 1000.0;
}

// Qt 5.15 joins the accessibility bus only when the display's root window names it.
bool announceAccessibilityBus()
{
    const QByteArray address = qgetenv("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        return false;
    }
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return QProcess::execute(QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("-f"),
                              QStringLiteral("AT_SPI_BUS"), QStringLiteral("8s"),
                              QStringLiteral("-set"), QStringLiteral("AT_SPI_BUS"),
                              QString::fromLocal8Bit(address)}) == 0;
}

// Moves the mouse across the console's view, from its top left to its bottom right, and clicks
// at every tenth point; returns the longest time one of them took.
double longestMouseMillis(QTextBrowser* console)
{
    constexpr int moves = 60;
    constexpr int clickEvery = 10;
    QWidget* viewport = console->viewport();
    QElapsedTimer timer;
    qint64 longest = 0;
    for (int i = 0; i < moves; ++i) {
        const QPoint at(viewport->width() * i / moves, viewport->height() * i / moves);
        const QPoint global = viewport->mapToGlobal(at);
        timer.start();
        QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        if (i % clickEvery == 0) {
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &release);
        }
        QApplication::processEvents();
        longest = std::max(longest, timer.nsecsElapsed());
    }
    return double(longest) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringList{"s", "size"}, "Flood size in MB (default 20).",
                                        "MB", "20");
    const QCommandLineOption textOption(
        "text", "Kind of text: plain (no colour codes), game (default) or dense (colours).", "kind",
        "game");
    const QCommandLineOption xvfbOption(
        "xvfb", "Draw on an Xvfb of its own through the xcb platform instead of offscreen.");
    const QCommandLineOption displayOption(
        "display", "Draw on this running X display through the xcb platform.", "name");
    const QCommandLineOption accessibilityOption(
        "accessibility",
        "With --xvfb: the accessibility bridge on, on the bus in AT_SPI_BUS_ADDRESS (see "
        "bench/screen-reader-flood).");
    const QCommandLineOption speechOption("speech", "Vorlesen on, through the system's speech "
                                                    "service.");
    parser.addOption(sizeOption);
    parser.addOption(textOption);
    parser.addOption(xvfbOption);
    parser.addOption(accessibilityOption);
    parser.addOption(speechOption);
    parser.addOption(displayOption);
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    const qint64 floodBytes = qint64(parser.value(sizeOption).toDouble() * double(megabyte));
    FloodKind floodKind = FloodKind::Game;
    if (!floodKindNamed(parser.value(textOption), &floodKind)) {
        std::fprintf(stderr, "unknown kind of text: %s\n", qPrintable(parser.value(textOption)));
        return 1;
    }

    std::unique_ptr<VirtualDisplay> display;
    QString displayName;
    if (parser.isSet(displayOption)) {
        displayName = parser.value(displayOption);
        qputenv("DISPLAY", displayName.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (parser.isSet(xvfbOption)) {
        display = std::make_unique<VirtualDisplay>();
        if (display->name().isEmpty()) {
            std::fprintf(stderr, "Xvfb could not be started\n");
            return 1;
        }
        displayName = display->name();
        qputenv("DISPLAY", displayName.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (parser.isSet(accessibilityOption) && !announceAccessibilityBus()) {
            std::fprintf(stderr, "no accessibility bus in AT_SPI_BUS_ADDRESS\n");
            return 1;
        }
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    const QByteArray flood = floodText(floodBytes, floodKind);
    const qint64 floodLines = flood.count('\n');
    FloodServer server(flood);

    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/carolingia.ttf"));
    SettingsModel::fillInDefaults();
    {
        SettingsModel settings;
        settings.setAddress(QStringLiteral("127.0.0.1"));
        settings.setPort(server.port());
        settings.setTls(false);
        settings.setSpeech(parser.isSet(speechOption));
    }
    Vexto window;
    window.show();
    app.processEvents();
    auto* telnet = window.findChild<QTelnetSocket*>();
    auto* console = window.findChild<QTextBrowser*>(QStringLiteral("txtConsole"));
    const qint64 rssBefore = residentKilobytes();

    // Each chunk still goes to the window's addText; timing it needs the call in our hands.
    QObject::disconnect(telnet, SIGNAL(newData(const char*, int)), nullptr, nullptr);
    std::vector<qint64> sinkNanos;
    std::vector<qint64> arrivalNanos;
    QElapsedTimer clock;
    qint64 received = 0;
    double cpuAtStart = 0;
    // Gaps between two looks at the event loop while the flood runs.
    qint64 lastLoopNanos = 0;
    qint64 longestBlockNanos = 0;
    QTimer loopProbe;
    loopProbe.setTimerType(Qt::PreciseTimer);
    loopProbe.setInterval(loopProbeMs);
    QObject::connect(&loopProbe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestBlockNanos = std::max(longestBlockNanos, now - lastLoopNanos);
        lastLoopNanos = now;
    });
    QObject::connect(telnet, &QTelnetSocket::newData, &window, [&](const char* bytes, int count) {
        if (!clock.isValid()) {
            clock.start();
            cpuAtStart = processCpuSeconds();
            loopProbe.start();
        }
        received += count;
        const qint64 start = clock.nsecsElapsed();
        window.addText(bytes, count);
        arrivalNanos.push_back(start);
        sinkNanos.push_back(clock.nsecsElapsed() - start);
    });
    QObject::connect(telnet, &QAbstractSocket::stateChanged, &app, [&](auto state) {
        if (state == QAbstractSocket::UnconnectedState) {
            app.quit();
        }
    });
    PaintCounter viewportPaints;
    console->viewport()->installEventFilter(&viewportPaints);
    QMetaObject::invokeMethod(&window, "on_btConnect_clicked");
    app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double cpuSeconds = processCpuSeconds() - cpuAtStart - server.finish();
    longestBlockNanos = std::max(longestBlockNanos, clock.nsecsElapsed() - lastLoopNanos);
    loopProbe.stop();
    app.processEvents();

    const qint64 rssAfter = residentKilobytes();
    const qint64 storedLines = console->document()->blockCount();
    const size_t chunks = sinkNanos.size();
    const size_t window_ = std::min<size_t>(windowChunks, chunks / 2);
    const double sinkSeconds =
        double(std::accumulate(sinkNanos.begin(), sinkNanos.end(), qint64(0))) / 1e9;
    auto wallMicros = [&](size_t from) {
        return window_ > 1 ? double(arrivalNanos[from + window_ - 1] - arrivalNanos[from]) /
                                 double(window_ - 1) / 1000.0
                           : 0.0;
    };

    std::printf("platform         %s%s%s\n",
                displayName.isEmpty() ? "offscreen" : qPrintable("xcb on X display " + displayName),
                parser.isSet(accessibilityOption) ? ", accessibility bridge on" : "",
                parser.isSet(speechOption) ? ", Vorlesen on" : "");
    std::printf(
        "flood            %s text, %.1f MB, %lld lines, received %.1f MB of text in %zu chunks\n",
        qPrintable(parser.value(textOption)), double(flood.size()) / double(megabyte), floodLines,
        double(received) / double(megabyte), chunks);
    std::printf("throughput       %.2f MB/s, %.0f lines/s (wall), %.0f lines/s (in addText)\n",
                double(received) / double(megabyte) / seconds, double(floodLines) / seconds,
                double(floodLines) / sinkSeconds);
    std::printf(
        "cpu              %.2f s (%.2f s per %.0f MB), event loop blocked %.1f ms at most\n",
        cpuSeconds, cpuSeconds * cpuComparisonMegabytes * double(megabyte) / double(flood.size()),
        cpuComparisonMegabytes, double(longestBlockNanos) / 1e6);
    std::printf("memory           peak RSS %.1f MB, %.0f bytes per stored line (%lld lines)\n",
                double(peakResidentKilobytes()) / 1024.0,
                double(rssAfter - rssBefore) * 1024.0 / double(storedLines), storedLines);
    std::printf("chunk cost       first %zu: %.1f us in addText, %.1f us wall; last %zu: %.1f us "
                "in addText, %.1f us wall\n",
                window_, meanMicros(sinkNanos, 0, window_), wallMicros(0), window_,
                meanMicros(sinkNanos, chunks - window_, window_), wallMicros(chunks - window_));
    std::printf("paints           %d of the console's view (%.1f per second)\n",
                viewportPaints.paints, double(viewportPaints.paints) / seconds);
    // Wall time per chunk: from one chunk's arrival to the next, socket and drawing included.
    std::vector<qint64> wallNanos(chunks > 0 ? chunks - 1 : 0);
    for (size_t i = 1; i < chunks; ++i) {
        wallNanos[i - 1] = arrivalNanos[i] - arrivalNanos[i - 1];
    }
    const double firstMedian = medianMicros(sinkNanos, 0, window_);
    const double lastMedian = medianMicros(sinkNanos, chunks - window_, window_);
    const double firstWallMedian = medianMicros(wallNanos, 0, window_ - 1);
    const double lastWallMedian =
        medianMicros(wallNanos, wallNanos.size() - window_ + 1, window_ - 1);
    auto ratio = [](double last, double first) { return first > 0 ? last / first : 0.0; };
    std::printf("chunk median     first %zu: %.1f us in addText, %.1f us wall; last %zu: %.1f us "
                "in addText, %.1f us wall (%.2f times in addText, %.2f times wall)\n",
                window_, firstMedian, firstWallMedian, window_, lastMedian, lastWallMedian,
                ratio(lastMedian, firstMedian), ratio(lastWallMedian, firstWallMedian));

    // What the player waits for when the whole history has to follow a new width or font: the
    // longest the event loop stays away, from the change until every paragraph is measured.
    auto* layout = qobject_cast<ConsoleLayout*>(console->document()->documentLayout());
    const RelayoutTimes resize =
        timeRelayout(layout, [&] { window.resize(window.width() - 120, window.height()); });
    const RelayoutTimes zoom = timeRelayout(layout, [&] { console->zoomIn(1); });
    std::printf("relayout         longest block %.0f ms (all measured in %.0f ms) for a narrower "
                "window, %.0f ms (%.0f ms) for one zoom step (%lld lines)\n",
                resize.longestBlockMs, resize.allMeasuredMs, zoom.longestBlockMs,
                zoom.allMeasuredMs, storedLines);

    // The player moves the mouse over the text at the end, then reads back to the middle and
    // to the start of the history and does it again.
    QScrollBar* bar = console->verticalScrollBar();
    std::printf("mouse            longest move or click over the text");
    for (const int percent : {100, 50, 0}) {
        bar->setValue(int(qint64(bar->maximum()) * percent / 100));
        app.processEvents();
        std::printf(", %.1f ms at %d %%", longestMouseMillis(console), percent);
    }
    std::printf(" of %lld lines\n", storedLines);
    return 0;
}
