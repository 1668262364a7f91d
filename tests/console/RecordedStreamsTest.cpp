// Byte streams as game servers and shells send them, replayed through the telnet layer, the
// chunk reader and the console, whole and cut at every byte. Beside each stream its expected
// console text and coloured runs are written out (streams/README.md says how).
#include "console/QTextConsole.h"
#include "console/ShownText.h"
#include "session/IncomingText.h"
#include "telnet/TelnetProtocol.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <vector>

namespace {

// The dark theme's colours: inverse text shows them swapped.
const QString themeSheet = QStringLiteral("color: #c0c0c0; background-color: #000000;");
const QString textMark = QStringLiteral("== text ==");
const QString runsMark = QStringLiteral("== runs ==");

struct Shown
{
    QString text;
    QStringList runs;
    QString log;
};

QByteArray resource(const QString& name)
{
    QFile file(QStringLiteral(":/streams/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What an .expected file says: the text after its text mark, the runs after its runs mark.
Shown expected(const QString& name)
{
    const QStringList lines = QString::fromUtf8(resource(name + ".expected")).split('\n');
    const int text = int(lines.indexOf(textMark));
    const int runs = int(lines.indexOf(runsMark));
    Shown shown;
    if (text >= 0 && runs > text) {
        shown.text = lines.mid(text + 1, runs - text - 1).join('\n');
        shown.runs = lines.mid(runs + 1);
        shown.runs.removeAll(QString());
    }
    shown.log = shown.text;
    return shown;
}

QString colourName(const QBrush& brush)
{
    return brush.color().name();
}

// The look of a fragment, as an .expected file writes it; empty for the theme's plain text.
QString look(const QTextCharFormat& format)
{
    QStringList parts;
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        parts << "foreground " + colourName(format.foreground());
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush)) {
        parts << "background " + colourName(format.background());
    }
    if (format.underlineStyle() != QTextCharFormat::NoUnderline) {
        parts << QStringLiteral("underline");
    }
    return parts.join(' ');
}

// Every run of text that does not look like the theme's plain text, line by line: its line
// (from 1), its look and its text.
QStringList runsOf(const QTextDocument& document)
{
    QStringList runs;
    int line = 1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++line) {
        QString runLook;
        QString runText;
        auto finish = [&] {
            if (!runLook.isEmpty() && !runText.isEmpty()) {
                runs << QString::number(line) + ' ' + runLook + " | " + runText;
            }
            runText.clear();
        };
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QString fragmentLook = look(it.fragment().charFormat());
            if (fragmentLook != runLook) {
                finish();
                runLook = fragmentLook;
            }
            runText += it.fragment().text();
        }
        finish();
    }
    return runs;
}

// The stream as the window takes it in: read by read through the telnet layer, the chunk
// reader and the console; the log gets what the console gets.
Shown replay(const QByteArray& stream, const std::vector<int>& cuts)
{
    TelnetProtocol telnet({[](const char*, int) {}, [] { return true; }, {}, {}, {}});
    IncomingText incoming;
    QTextConsole console;
    console.setStyleSheet(themeSheet);
    console.ensurePolished();
    Shown shown;
    auto show = [&](const QString& text) {
        console.appendAnsiText(text);
        shown.log += withoutEscapeSequences(text);
    };
    int from = 0;
    std::vector<char> text(std::size_t(stream.size()) + 1);
    auto read = [&](int to) {
        const int length = telnet.parseInput(stream.constData() + from, to - from, text.data());
        show(incoming.take(text.data(), length));
        from = to;
    };
    for (const int cut : cuts) {
        read(cut);
    }
    read(stream.size());
    show(incoming.flush());
    shown.text = console.document()->toPlainText();
    shown.runs = runsOf(*console.document());
    return shown;
}

} // namespace

class RecordedStreamsTest : public QObject
{
    Q_OBJECT

private slots:
    void everyStreamShowsItsTextAndColoursHoweverTheReadsCutIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("TinyMUX, recorded: %x codes, a WHO list") << "tinymux";
        QTest::newRow("DikuMUD-style prompts with colours and GA") << "diku_prompt";
        QTest::newRow("a shell through telnetd: title, paste mode, ls, clear") << "telnetd_shell";
        QTest::newRow("every kind of sequence") << "every_sequence";
    }
    void everyStreamShowsItsTextAndColoursHoweverTheReadsCutIt()
    {
        QFETCH(QString, name);
        const QByteArray stream = resource(name + ".bytes");
        const Shown want = expected(name);
        QVERIFY(!stream.isEmpty());
        QVERIFY(!want.text.isEmpty());

        std::vector<std::vector<int>> splits{{}};
        std::vector<int> everyByte;
        for (int cut = 1; cut < stream.size(); ++cut) {
            splits.push_back({cut});
            everyByte.push_back(cut);
        }
        splits.push_back(everyByte);
        for (const std::vector<int>& cuts : splits) {
            const Shown shown = replay(stream, cuts);
            const QString where = cuts.empty()       ? QStringLiteral("whole")
                                  : cuts.size() == 1 ? QStringLiteral("cut at %1").arg(cuts[0])
                                                     : QStringLiteral("cut at every byte");
            QVERIFY2(shown.text == want.text, qPrintable(where + ":\n" + shown.text));
            QVERIFY2(shown.runs == want.runs, qPrintable(where + ":\n" + shown.runs.join('\n')));
            QVERIFY2(shown.log == want.log, qPrintable(where + ", log:\n" + shown.log));
        }
    }
};

QTEST_MAIN(RecordedStreamsTest)
#include "RecordedStreamsTest.moc"
