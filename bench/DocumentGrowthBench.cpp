// How much dearer one insertion into a Qt text document gets as the document grows, with no
// layout, widget or network involved: the part of the console's cost per chunk that no layout
// can take away. Lines go in as the console's renderer puts them: a few coloured runs each.

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

constexpr int linesPerChunk = 16;
constexpr int runsPerLine = 5;
constexpr int measuredLines = 16000;
constexpr int sizes[] = {0, 16000, 64000, 256000, 512000};
constexpr int colours = 6;

// Microseconds per chunk of lines appended to the end of the document.
double appendLines(QTextDocument& document, const QTextCharFormat (&formats)[colours], int lines)
{
    const QString run = QStringLiteral("Der Drache faucht");
    const QString lastRun = run + QLatin1Char('\n');
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    QElapsedTimer timer;
    timer.start();
    int colour = 0;
    for (int line = 0; line < lines; line += linesPerChunk) {
        cursor.beginEditBlock();
        for (int l = 0; l < linesPerChunk; ++l) {
            for (int r = 0; r < runsPerLine; ++r) {
                colour = (colour * 5 + 1) % colours;
                cursor.insertText(r + 1 < runsPerLine ? run : lastRun, formats[colour]);
            }
        }
        cursor.endEditBlock();
    }
    return double(timer.nsecsElapsed()) / 1000.0 / double(lines / linesPerChunk);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextCharFormat formats[colours];
    for (int i = 0; i < colours; ++i) {
        formats[i].setForeground(QColor::fromHsv(i * 360 / colours, 255, 255));
    }
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    int size = 0;
    double first = 0;
    for (const int target : sizes) {
        if (target > size) {
            appendLines(document, formats, target - size);
            size = target;
        }
        const double micros = appendLines(document, formats, measuredLines);
        if (size == 0) {
            first = micros;
        }
        std::printf("after %6d lines  %6.1f us per chunk of %d lines (%.2f times the first)\n",
                    size, micros, linesPerChunk, micros / first);
        size += measuredLines;
    }
    return 0;
}
