#include "console/WrappedLines.h"
#include "console/AdvanceTable.h"

#include <QTextLayout>
#include <QtTest>

namespace {

QFont withoutShaping(const char* family, int pointSize)
{
    QFont font(QString::fromLatin1(family), pointSize);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

// The toolkit's own answer: how many lines a layout of the text has at the width.
int linesInLayout(const QString& text, const QFont& font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
    }
    layout.endLayout();
    return layout.lineCount();
}

} // namespace

class WrappedLinesTest : public QObject
{
    Q_OBJECT

private slots:
    // Every width from narrow to wide: where the advances give an answer, it is the layout's.
    void linesBreakWhereTheToolkitBreaksThem_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("text");
        const QStringList texts = {
            "Der Drache faucht über die Brücke, und der Wächter ruft: Halt!",
            "Nord-Süd-Passage 12-14, und/oder a/b, Tür-an-Tür und -5 Gold",
            "  eingerückt, mit  doppelten   Leerzeichen und Leerzeichen am Ende   ",
            "(Klammern) »Anführung« 'Apostroph' \"Zitat\" [eckig] {geschweift} Ende.",
            "Zahlen 1.234,56 und 3/4 und 10% und $5 und 7:30 Uhr; so, das war's?!",
        };
        for (const char* family : {"DejaVu Sans Mono", "DejaVu Sans"}) {
            for (int i = 0; i < texts.size(); ++i) {
                QTest::addRow("%s, text %d", family, i) << withoutShaping(family, 11) << texts[i];
            }
        }
    }

    void linesBreakWhereTheToolkitBreaksThem()
    {
        QFETCH(QFont, font);
        QFETCH(QString, text);
        QVERIFY(AdvanceTable::suits(font, false));
        const AdvanceTable table(font);
        int answered = 0;
        for (int width = 40; width <= 700; ++width) {
            const qint64 onGrid = qint64(width) * 64;
            const WrappedLines::Lines lines = WrappedLines::of(text, table, onGrid, onGrid);
            if (!lines.known) {
                continue;
            }
            ++answered;
            QVERIFY2(lines.count == linesInLayout(text, font, width),
                     qPrintable(QStringLiteral("%1 lines at %2 px, the layout has %3")
                                    .arg(lines.count)
                                    .arg(width)
                                    .arg(linesInLayout(text, font, width))));
        }
        // Near things are few: most widths are answered without a layout.
        QVERIFY2(answered > 500, qPrintable(QStringLiteral("%1 of 661 widths").arg(answered)));
    }

    // The toolkit breaks such a word anywhere, and a word ending right at the edge may go
    // either way by its ink: both are left to a layout.
    void aWordWiderThanTheLineOrEndingAtItsEdgeIsNotAnswered()
    {
        const QFont font = withoutShaping("DejaVu Sans Mono", 11);
        const AdvanceTable table(font);
        const qint64 word = table.width(QStringLiteral("Drachenhort").constData(), 11);
        QVERIFY(word > 0);
        QVERIFY(!WrappedLines::of(QStringLiteral("Drachenhort Gold"), table, word - 64, word - 64)
                     .known);
        QVERIFY(!WrappedLines::of(QStringLiteral("Drachenhort Gold"), table, word, word).known);
        const WrappedLines::Lines roomy =
            WrappedLines::of(QStringLiteral("Drachenhort Gold"), table, word + 640, word + 640);
        QVERIFY(roomy.known);
        QCOMPARE(roomy.count, 2);
        QCOMPARE(roomy.widest, word);
    }
};

QTEST_MAIN(WrappedLinesTest)
#include "WrappedLinesTest.moc"
