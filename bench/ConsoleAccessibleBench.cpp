// What a screen reader's questions to the console cost as the console grows: the box of a
// character, the character at a point and the line at an offset, for offsets all over the
// document, with 10,000, 100,000 and 1,000,000 lines in it. Prints microseconds per question.

#include "FloodText.h"
#include "accessibility/ConsoleAccessible.h"
#include "console/QTextConsole.h"
#include "session/IncomingText.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QRandomGenerator>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int questions = 2000;
constexpr int chunkBytes = 64 * 1024;
// Bytes of flood text per line, colour sequences and line ends included.
constexpr qint64 lineBytes = 112;
constexpr qint64 sizes[] = {10000, 100000, 1000000};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf"));
    QAccessible::installFactory(ConsoleAccessible::factory);

    QTextConsole console;
    console.setFont(QFont(QStringLiteral("Consolas"), 13));
    console.resize(1000, 700);
    console.show();
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(&console)->textInterface();
    QRandomGenerator random(22);

    qint64 lines = 0;
    for (const qint64 target : sizes) {
        const QByteArray flood = floodText((target - lines) * lineBytes);
        IncomingText incoming;
        for (int at = 0; at < flood.size(); at += chunkBytes) {
            console.appendAnsiText(
                incoming.take(flood.constData() + at, std::min(chunkBytes, flood.size() - at)));
        }
        console.appendAnsiText(incoming.flush());
        app.processEvents();
        lines = console.document()->blockCount();
        const int count = text->characterCount();

        QElapsedTimer clock;
        qint64 boxNanos = 0, pointNanos = 0, lineNanos = 0;
        int misses = 0;
        for (int i = 0; i < questions; ++i) {
            const int offset = random.bounded(count);
            clock.start();
            const QRect box = text->characterRect(offset);
            boxNanos += clock.nsecsElapsed();
            clock.start();
            const int back = text->offsetAtPoint(box.center());
            pointNanos += clock.nsecsElapsed();
            int start = 0, end = 0;
            clock.start();
            text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
            lineNanos += clock.nsecsElapsed();
            misses += box.isEmpty() ||
                      (back != offset && !console.document()->characterAt(offset).isSpace());
        }
        std::printf("%8lld lines: box %.1f us, offset at point %.1f us, line %.1f us per question"
                    " (%d of %d boxes missed their character)\n",
                    lines, double(boxNanos) / questions / 1000,
                    double(pointNanos) / questions / 1000, double(lineNanos) / questions / 1000,
                    misses, questions);
    }
    return 0;
}
