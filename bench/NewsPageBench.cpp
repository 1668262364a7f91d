// Shows news pages of every hostile shape, and ordinary ones up to the size cap, in a shown
// console that holds some history, and prints for each whether it was shown and the longest
// time the event loop was blocked until it was in the console and laid out.

#include "RelayoutTimer.h"
#include "console/ConsoleLayout.h"
#include "console/QTextConsole.h"
#include "info/NewsFeed.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QTextDocument>

#include <cstdio>
#include <vector>

namespace {

constexpr int historyLines = 2000;
constexpr int capBytes = 1024 * 1024;
// Has to match the line showNews leaves for a refused page to the letter; otherwise such a page
// would be listed as shown.
const QString failureLine = QStringLiteral("<Vexto> News nicht erreichbar!");

struct Page
{
    const char* name;
    QByteArray html;
};

// Depth 2 with div tags gives two opening tags, one x and two closing tags, so the markup is
// always balanced.
QByteArray nested(const QByteArray& open, const QByteArray& close, int depth)
{
    return open.repeated(depth) + "x" + close.repeated(depth);
}

// A table of rows of 20 cells.
QByteArray table(int cells, const QByteArray& cell)
{
    // The division below drops a remainder: 500 cells give 25 rows, and 510 would give the same
    // 25.
    constexpr int columns = 20;
    return "<table>" +
           QByteArray("<tr>" + cell.repeated(columns) + "</tr>").repeated(cells / columns) +
           "</table>";
}

// Repeats the piece as often as fits into the size cap between head and tail.
QByteArray upToTheCap(const QByteArray& head, const QByteArray& piece, const QByteArray& tail)
{
    // Rounds down, so the page ends less than one piece below the cap. For the line breaks,
    // (1048576 - 7) / 9 gives 116507 pieces and a page of 1048570 bytes.
    const int count = (capBytes - head.size() - tail.size()) / piece.size();
    return head + piece.repeated(count) + tail;
}

std::vector<Page> pages()
{
    const QByteArray paragraph =
        "<p>Der Drache faucht über die Brücke, die Wächter ziehen sich zurück.</p>";
    return {
        {"20 nested one-cell tables", nested("<table><tr><td>", "</td></tr></table>", 20)},
        {"255 nested tables", nested("<table><tr><td>", "</td></tr></table>", 255)},
        {"3 nested tables", nested("<table><tr><td>", "</td></tr></table>", 3)},
        {"20,000 list items", "<ul>" + QByteArray("<li>Punkt</li>").repeated(20000) + "</ul>"},
        {"500 list items", "<ul>" + QByteArray("<li>Punkt</li>").repeated(500) + "</ul>"},
        {"1,000 rows with colspan=1000",
         "<table>" + QByteArray("<tr><td colspan=1000>x</td></tr>").repeated(1000) + "</table>"},
        {"2,000 cells of one table", table(2000, "<td>Zelle</td>")},
        {"1,000 cells of one table", table(1000, "<td>Zelle</td>")},
        {"500 cells spanning 2 columns", table(500, "<td colspan=2>x</td>")},
        {"margin-top:3000000000px", "<p style=\"margin-top:3000000000px\">weg</p>"},
        {"256 nested divs", nested("<div>", "</div>", 256)},
        {"word of 2,000 letters", "<p>" + QByteArray(2000, 'w') + "</p>"},
        {"1 MiB of paragraphs", upToTheCap("", paragraph, "")},
        {"1 MiB of paragraphs in one div", upToTheCap("<div>", paragraph, "</div>")},
        {"1 MiB of one paragraph with words", upToTheCap("<p>", "Wort und Wort ", "</p>")},
        {"1 MiB of line breaks", upToTheCap("<p>", "Zeile<br>", "</p>")},
        {"1 MiB of bold words", upToTheCap("<p>", "<b>fett</b> ", "</p>")},
    };
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform is chosen when QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf"));
    std::printf("%-36s %-8s %12s %12s\n", "page", "shown", "longest ms", "all in ms");
    for (const Page& page : pages()) {
        // A new console for each page, so that no page is measured on top of the text and layout
        // of the one before.
        QTextConsole console;
        QFont font(QStringLiteral("Consolas"), 13, 1, false);
        console.setFont(font);
        console.resize(1300, 800);
        QString history;
        for (int i = 0; i < historyLines; ++i) {
            history += QStringLiteral("Zeile %1 der Geschichte vor den Neuigkeiten\n").arg(i);
        }
        console.appendAnsiText(history);
        console.show();
        // Handles the events from showing the console and its history now, so they do not count
        // towards the page's time.
        app.processEvents();
        const auto* layout =
            qobject_cast<const ConsoleLayout*>(console.document()->documentLayout());
        // Counts the final paragraph separator too, which toPlainText leaves out. For a document
        // holding "ab" this is 3, and the added text starts at index 2, hence the - 1 below.
        const int before = console.document()->characterCount();
        // The first callback starts the work; the second tells whether the console has finished
        // inserting, as the page may still be going in after showNews has returned.
        const RelayoutTimes times = timeRelayout(
            layout, [&] { NewsFeed::showNews(&console, page.html); },
            [&] { return !console.insertingHtml(); });
        const QString added = console.document()->toPlainText().mid(before - 1);
        // Only the failure line alone counts as not shown; anything else that was added, even part
        // of a page, gives "yes".
        std::printf("%-36s %-8s %12.1f %12.1f\n", page.name, added == failureLine ? "no" : "yes",
                    times.longestBlockMs, times.allMeasuredMs);
        // Brings each result out at once even into a pipe, so the finished rows are kept if a
        // later page hangs or crashes.
        std::fflush(stdout);
    }
    return 0;
}
