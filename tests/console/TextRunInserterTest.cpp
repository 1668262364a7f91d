#include "console/TextRunInserter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <vector>

namespace {

QTextCharFormat coloured(Qt::GlobalColor color)
{
    QTextCharFormat format;
    format.setForeground(QColor(color));
    return format;
}

const std::vector<QTextCharFormat>& formats()
{
    static const std::vector<QTextCharFormat> all = [] {
        QTextCharFormat underlined = coloured(Qt::yellow);
        underlined.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        return std::vector<QTextCharFormat>{QTextCharFormat(), coloured(Qt::red),
                                            coloured(Qt::green), underlined};
    }();
    return all;
}

// A document with the text before, its last paragraph indented and in blue, and a cursor at
// its end.
void prepare(QTextDocument& document, QTextCursor& cursor, const QString& before)
{
    cursor = QTextCursor(&document);
    cursor.insertText(before, QTextCharFormat());
    QTextBlockFormat indented;
    indented.setIndent(2);
    cursor.setBlockFormat(indented);
    cursor.setBlockCharFormat(coloured(Qt::blue));
}

// Every paragraph with its paragraph format's indent, its own character format's colour and
// its fragments with their colours and underline.
QStringList contentsOf(const QTextDocument& document)
{
    QStringList found;
    auto describe = [](const QTextCharFormat& format) {
        return format.foreground().color().name() +
               (format.underlineStyle() == QTextCharFormat::SingleUnderline ? "_" : "");
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = QString::number(block.blockFormat().indent()) + ' ' +
                       describe(block.charFormat()) + ':';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            line += " [" + it.fragment().text() + "] " + describe(it.fragment().charFormat());
        }
        found << line;
    }
    return found;
}

} // namespace

class TextRunInserterTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row's runs ("format index:text") go in after the text before, once through the
    // cursor's insertText and once through the inserter, run by run and queued, with undo and
    // without; the documents must be the same, to every character's place in their trees.
    void theDocumentIsTheOneTheCursorMakes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("runs in one paragraph")
            << QString() << QStringList{"1:Der ", "2:Drache ", "1:faucht", "0:."};
        QTest::newRow("after text of the paragraph")
            << QStringLiteral("Du siehst: ") << QStringList{"1:einen Ork", "0:, zwei"};
        QTest::newRow("after text in the first run's format")
            << QStringLiteral("Du siehst: ") << QStringList{"0:einen ", "1:Ork"};
        QTest::newRow("every kind of line end")
            << QStringLiteral("alt\n")
            << QStringList{"1:eins\r\nzwei\rdrei\nvier", "2:\u2029fünf\r", "3:\nsechs\n\n"};
        QTest::newRow("a run of line ends only") << QString() << QStringList{"1:\r\n\r\n", "2:x"};
        QTest::newRow("CR at the end, LF in the next run")
            << QString() << QStringList{"1:Ork\r", "2:\nTroll"};
        QTest::newRow("frame marks end paragraphs")
            << QString() << QStringList{QStringLiteral("1:a\ufdd0b"), QStringLiteral("2:c\ufdd1d")};
        QTest::newRow("the same format again") << QString() << QStringList{"1:a", "1:b", "1:c\n"};
        // Enough fragments for the document's trees to turn their nodes many times.
        QStringList many;
        for (int line = 0; line < 600; ++line) {
            for (int run = 0; run < 5; ++run) {
                many << QString::number((line + run) % 4) + ':' +
                            QString(run + 1, QLatin1Char(char('a' + run)));
            }
            many << QString::number(line % 3) + (line % 2 ? ":\r\n" : ":;\n");
        }
        QTest::newRow("many colourful paragraphs") << QStringLiteral("x") << many;
    }
    void theDocumentIsTheOneTheCursorMakes()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, runs);
        QTextDocument expected;
        QTextCursor byCursor;
        prepare(expected, byCursor, before);
        for (const QString& run : runs) {
            byCursor.insertText(run.section(':', 1),
                                formats().at(std::size_t(run.section(':', 0, 0).toInt())));
        }
        for (const bool queued : {false, true}) {
            for (const bool undo : {true, false}) {
                QTextDocument actual;
                actual.setUndoRedoEnabled(undo);
                QTextCursor byInserter;
                prepare(actual, byInserter, before);
                TextRunInserter inserter;
                for (const QString& run : runs) {
                    const int key = run.section(':', 0, 0).toInt();
                    const QString text = run.section(':', 1);
                    if (queued) {
                        inserter.queue(byInserter, text, key, formats().at(std::size_t(key)));
                    } else {
                        inserter.insert(byInserter, text, key, formats().at(std::size_t(key)));
                    }
                }
                inserter.settle(byInserter);
                const QString way = QStringLiteral("queued %1, undo %2").arg(queued).arg(undo);
                QVERIFY2(actual.toPlainText() == expected.toPlainText(), qPrintable(way));
                QVERIFY2(contentsOf(actual) == contentsOf(expected), qPrintable(way));
                QVERIFY2(byInserter.position() == byCursor.position(), qPrintable(way));
                QVERIFY2(actual.characterCount() == expected.characterCount(), qPrintable(way));
                // Found through the trees' sizes, not by walking them in order.
                for (int at = 0; at < expected.characterCount(); ++at) {
                    QVERIFY2(actual.characterAt(at) == expected.characterAt(at), qPrintable(way));
                    QVERIFY2(actual.findBlock(at).position() == expected.findBlock(at).position(),
                             qPrintable(way));
                }
            }
        }
    }

    // The index a format has in a document is remembered; a cleared document and another
    // document number their formats anew.
    void aFormatKeepsItsLookInEveryDocument()
    {
        TextRunInserter inserter;
        QTextDocument first;
        QTextCursor cursor(&first);
        inserter.insert(cursor, QStringLiteral("rot"), 1, formats().at(1));
        inserter.insert(cursor, QStringLiteral("grün"), 2, formats().at(2));
        QCOMPARE(contentsOf(first), QStringList{"0 #000000: [rot] #ff0000 [grün] #00ff00"});

        first.clear();
        cursor = QTextCursor(&first);
        // After the clear, the green format is the first the document learns again.
        cursor.insertText(QStringLiteral("x"), formats().at(3));
        inserter.insert(cursor, QStringLiteral("grün"), 2, formats().at(2));
        inserter.insert(cursor, QStringLiteral("rot"), 1, formats().at(1));
        QCOMPARE(contentsOf(first),
                 QStringList{"0 #000000: [x] #ffff00_ [grün] #00ff00 [rot] #ff0000"});

        QTextDocument second;
        QTextCursor other(&second);
        other.insertText(QStringLiteral("y"), formats().at(3));
        inserter.insert(other, QStringLiteral("rot"), 1, formats().at(1));
        QCOMPARE(contentsOf(second), QStringList{"0 #000000: [y] #ffff00_ [rot] #ff0000"});
    }
};

QTEST_MAIN(TextRunInserterTest)
#include "TextRunInserterTest.moc"
