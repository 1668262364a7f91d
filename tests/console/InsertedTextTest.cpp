/*
 * Checks that InsertedText, told of the same runs that go into a QTextDocument, splits them into
 * the paragraphs and format pieces the document ends up with. A caller gives the start position to
 * begin(), each run to add(), and the document's end to finish(); after that paragraph() answers
 * by position and length. The tests compare those answers with the real document instead of a
 * second model of it.
 */
#include "console/InsertedText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

QTextCharFormat coloured(Qt::GlobalColor color)
{
    QTextCharFormat format;
    format.setForeground(QColor(color));
    return format;
}

// The paragraphs the runs make, as the document has them: "text|text" for the pieces, "-" where
// a paragraph is not found in the runs.
QStringList paragraphsOf(const QTextDocument& document, const InsertedText& runs)
{
    QStringList found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block's length counts its paragraph separator, which is no part of the text, so one is
        // taken off.
        const InsertedText::Paragraph* paragraph =
            runs.paragraph(block.position(), block.length() - 1);
        if (!paragraph) {
            found << QStringLiteral("-");
            continue;
        }
        QStringList pieces;
        QString joined;
        for (int i = 0; i < paragraph->spanCount; ++i) {
            pieces << paragraph->spans[i].text.toString();
            joined += paragraph->spans[i].text;
        }
        // What the layout measures must be what the document holds.
        if (joined != block.text()) {
            found << QStringLiteral("differs from the document: ") + joined;
            continue;
        }
        found << pieces.join(QLatin1Char('|'));
    }
    return found;
}

} // namespace

class InsertedTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row goes into a document through a cursor, as the renderer inserts it, after the
    // text that was there before.
    void theInsertionsMakeTheParagraphsTheDocumentMakes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("CR LF within a run") << QString() << QStringList{"Der Drache\r\nfaucht"}
                                            << QStringList{"Der Drache", "faucht"};
        QTest::newRow("lines in several formats")
            << QString() << QStringList{"Gold: ", "42", "\r\nTür\n", "zu"}
            << QStringList{"Gold: |42", "Tür", "zu"};
        // The cursor gets the CR and the LF in separate insertText calls, so the document makes
        // two paragraph ends of them. The runs must not join the pair across their border.
        QTest::newRow("CR and LF in two runs end two paragraphs")
            << QString() << QStringList{"eins\r", "\nzwei"} << QStringList{"eins", "", "zwei"};
        // CR LF is one line end in that order only: in "b\\n\\rc" the LF ends "b" and the CR ends
        // an empty paragraph.
        QTest::newRow("a lone CR, LF CR and a paragraph separator")
            << QString() << QStringList{"a\rb\n\rc\u2029d"} << QStringList{"a", "b", "", "c", "d"};
        QTest::newRow("ending in a line end")
            << QString() << QStringList{"Zeile\r\n"} << QStringList{"Zeile", ""};
        // The runs know "ter ruft" but not "Der Wäch" before it, so the first paragraph cannot be
        // given whole and is left out.
        QTest::newRow("text appended to a paragraph that was there")
            << QStringLiteral("Der Wäch") << QStringList{"ter", " ruft\nHalt"}
            << QStringList{"-", "Halt"};
        QTest::newRow("after a line end that was there")
            << QStringLiteral("Vorher\n") << QStringList{"Nachher"} << QStringList{"-", "Nachher"};
    }

    void theInsertionsMakeTheParagraphsTheDocumentMakes()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, runs);
        QFETCH(QStringList, paragraphs);
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(before);
        const QTextCharFormat formats[] = {coloured(Qt::red), coloured(Qt::green)};
        InsertedText inserted;
        inserted.begin(cursor.position());
        for (int i = 0; i < runs.size(); ++i) {
            cursor.insertText(runs[i], formats[i % 2]);
            // The index doubles as format key, so neighbouring runs differ in key and format and
            // stay separate pieces, as in "Gold: |42".
            inserted.add(runs[i], i % 2, formats[i % 2]);
        }
        // characterCount() includes the final paragraph separator; one less is the position after
        // the last inserted character.
        inserted.finish(document.characterCount() - 1);
        QCOMPARE(paragraphsOf(document, inserted), paragraphs);
    }

    void eachPieceKeepsTheFormatItWasInsertedIn()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        const QTextCharFormat red = coloured(Qt::red);
        const QTextCharFormat green = coloured(Qt::green);
        InsertedText inserted;
        inserted.begin(0);
        inserted.add(QStringLiteral("rot\nrot"), 3, red);
        inserted.add(QStringLiteral("grün"), 8, green);
        cursor.insertText(QStringLiteral("rot\nrot"), red);
        cursor.insertText(QStringLiteral("grün"), green);
        inserted.finish(document.characterCount() - 1);
        // The last block holds "rot" and "grün", 3 + 4 = 7 characters from two runs. Its first
        // piece is the tail of a run that began in the paragraph before, and still has that run's
        // key and format.
        const InsertedText::Paragraph* second =
            inserted.paragraph(document.lastBlock().position(), 7);
        QVERIFY(second);
        QCOMPARE(second->spanCount, 2);
        QCOMPARE(second->spans[0].formatKey, 3);
        QCOMPARE(*second->spans[0].format, red);
        QCOMPARE(second->spans[1].formatKey, 8);
        QCOMPARE(*second->spans[1].format, green);
    }

    // The document holds other text than the runs say, for example when another writer went in
    // between: nothing is taken from them.
    void runsThatDoNotAccountForTheDocumentAreNotTrusted()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        InsertedText inserted;
        inserted.begin(0);
        inserted.add(QStringLiteral("eins\nzwei"), 0, QTextCharFormat());
        cursor.insertText(QStringLiteral("eins\nzwei und mehr"));
        // The runs account for 9 characters, the document ends at 18. The mismatch drops both
        // paragraphs, also "eins", whose text would have matched.
        inserted.finish(document.characterCount() - 1);
        QCOMPARE(paragraphsOf(document, inserted), (QStringList{"-", "-"}));
    }
};

QTEST_APPLESS_MAIN(InsertedTextTest)
#include "InsertedTextTest.moc"
