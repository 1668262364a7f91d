/*
 * Exercises ParagraphIndex, which keeps the heights of stacked paragraphs, finds the paragraph at
 * a given y and remembers which heights are stale. Nearly every test starts from the same four
 * paragraphs, whose bottoms are 10, 30, 60 and 100, and then changes them by splice, scaling, a
 * new width or remeasuring. The expected bottoms show both the new height and the shift of what
 * lies below.
 */
#include "console/ParagraphIndex.h"

#include <QtTest>

namespace {

using Measured = ParagraphIndex::Measured;
using Then = ParagraphIndex::Then;

// Paragraphs 10, 20, 30 and 40 pixels high; the second needs more than one line.
ParagraphIndex fourParagraphs()
{
    // The second number is the width a paragraph takes on its one line, or -1 where it needs
    // several. At a width of 200 the 100 and the 50 still fit, the 300 does not.
    const std::vector<Measured> heights = {{10, 100}, {20, -1}, {30, 300}, {40, 50}};
    ParagraphIndex index;
    index.rebuild(4, [&](int paragraph) { return heights[paragraph]; });
    return index;
}

QVector<double> bottomsOf(const ParagraphIndex& index)
{
    QVector<double> bottoms;
    for (int paragraph = 0; paragraph < index.count(); ++paragraph) {
        bottoms.append(index.bottom(paragraph));
    }
    return bottoms;
}

} // namespace

class ParagraphIndexTest : public QObject
{
    Q_OBJECT

private slots:
    void aHeightFindsTheParagraphThatHoldsIt_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("paragraph");
        QTest::newRow("above the first") << -5.0 << 0;
        QTest::newRow("top of the first") << 0.0 << 0;
        // A paragraph holds its top edge but not its bottom edge, so y = 10 belongs to the second.
        // Heights outside the document go to the nearest paragraph, as the first and last rows
        // show.
        QTest::newRow("bottom of the first is the top of the second") << 10.0 << 1;
        QTest::newRow("inside the third") << 45.0 << 2;
        QTest::newRow("last pixel") << 99.5 << 3;
        QTest::newRow("below the end") << 250.0 << 3;
    }
    void aHeightFindsTheParagraphThatHoldsIt()
    {
        QFETCH(double, y);
        QFETCH(int, paragraph);
        QCOMPARE(fourParagraphs().paragraphAt(y), paragraph);
    }

    void topsAreTheBottomsOfTheParagraphsBefore()
    {
        const ParagraphIndex index = fourParagraphs();
        QCOMPARE(index.top(0), 0.0);
        QCOMPARE(index.top(2), 30.0);
        // The index one past the last paragraph is allowed and gives the whole height; anything
        // beyond gives 0.
        QCOMPARE(index.top(4), 100.0);
        QCOMPARE(index.top(5), 0.0);
        QCOMPARE(index.height(), 100.0);
    }

    void aSpliceMovesTheParagraphsBelowByWhatTheReplacedOnesGrew_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("lastOld");
        QTest::addColumn<QVector<double>>("extents");
        QTest::addColumn<QVector<double>>("bottoms");
        // Both ends of the replaced range count. Here paragraph 1 grows from 20 to 25, so its own
        // bottom and those below move by 5.
        QTest::newRow("one paragraph grows")
            << 1 << 1 << QVector<double>{25} << QVector<double>{10, 35, 65, 105};
        QTest::newRow("two become one")
            << 1 << 2 << QVector<double>{5} << QVector<double>{10, 15, 55};
        QTest::newRow("one becomes three")
            << 0 << 0 << QVector<double>{1, 2, 3} << QVector<double>{1, 3, 6, 26, 56, 96};
        // A lastOld one below first is an empty range: nothing is replaced and the new paragraphs
        // go in before first.
        QTest::newRow("paragraphs appended at the end")
            << 4 << 3 << QVector<double>{7, 8} << QVector<double>{10, 30, 60, 100, 107, 115};
        QTest::newRow("the last one shrinks")
            << 3 << 3 << QVector<double>{4} << QVector<double>{10, 30, 60, 64};
    }
    void aSpliceMovesTheParagraphsBelowByWhatTheReplacedOnesGrew()
    {
        QFETCH(int, first);
        QFETCH(int, lastOld);
        QFETCH(QVector<double>, extents);
        QFETCH(QVector<double>, bottoms);
        ParagraphIndex index = fourParagraphs();
        std::vector<Measured> fresh;
        for (const double extent : extents) {
            fresh.push_back({extent, 1});
        }
        // The result tells whether a paragraph measured in part was put in; these are all
        // complete.
        QVERIFY(!index.splice(first, lastOld, fresh));
        QCOMPARE(bottomsOf(index), bottoms);
        QVERIFY(!index.staleFrom(0));
    }

    void aParagraphMeasuredInPartStaysStaleAndIsWhereTheNextSliceStarts()
    {
        ParagraphIndex index = fourParagraphs();
        QVERIFY(index.splice(2, 2, {{12, -1, false}}));
        QVERIFY(index.isStale(2));
        QCOMPARE(index.nextStale(), 2);
        // The third paragraph shrinks from 30 to 12, so the fourth ends at 100 - 18 = 82 although
        // its own height is unchanged.
        QCOMPARE(bottomsOf(index), (QVector<double>{10, 30, 42, 82}));
    }

    void aNewWidthLeavesOnlyTheParagraphsThatStillFitOnOneLineMeasured()
    {
        ParagraphIndex index = fourParagraphs();
        QCOMPARE(index.staleUnlessNarrowerThan(200), 100.0);
        QCOMPARE(index.isStale(0), false);
        QCOMPARE(index.isStale(1), true);
        QCOMPARE(index.isStale(2), true);
        QCOMPARE(index.isStale(3), false);
        QCOMPARE(index.nextStale(), 1);
    }

    void aNewFontScalesEveryHeightOntoTheGridAndLeavesAllStale()
    {
        ParagraphIndex index = fourParagraphs();
        index.scaleAll(1.0 / 3, 64);
        // In steps of 1/64 pixel a third of the heights is 213.3, 426.7, 640 and 853.3. Rounded to
        // 213, 427, 640 and 853 they add up to these bottoms.
        QCOMPARE(bottomsOf(index),
                 (QVector<double>{213 / 64.0, 640 / 64.0, 1280 / 64.0, 2133 / 64.0}));
        QCOMPARE(index.nextStale(), 0);
    }

    void remeasuringMovesTheParagraphsBelowAlsoPastTheEndOfTheSlice()
    {
        ParagraphIndex index = fourParagraphs();
        index.staleUnlessNarrowerThan(200);
        QVector<int> asked;
        // The end of the slice is exclusive. Paragraph 0 is still measured and is passed over, 1
        // and 2 are asked for, and 3 lies outside but moves down by the 10 pixels they grew.
        const int next = index.remeasure(0, 3, [&](int paragraph, Measured* measured) {
            asked.append(paragraph);
            *measured = {paragraph == 1 ? 25.0 : 35.0, 1};
            return Then::GoOn;
        });
        QCOMPARE(next, 3);
        QCOMPARE(asked, (QVector<int>{1, 2}));
        QCOMPARE(bottomsOf(index), (QVector<double>{10, 35, 70, 110}));
        QVERIFY(!index.staleFrom(0));
    }

    void remeasuringStopsWhereTheMeasurerSays_data()
    {
        QTest::addColumn<int>("then");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("staleAfter");
        QTest::addColumn<QVector<double>>("bottoms");
        // The new height of 15 is taken over even when the measurement is partial, but the
        // paragraph stays stale and is the one to resume at.
        QTest::newRow("retry a paragraph measured in part")
            << int(Then::RetryThis) << 1 << true << QVector<double>{10, 25, 55, 95};
        QTest::newRow("out of time after it")
            << int(Then::StopAfterThis) << 2 << false << QVector<double>{10, 25, 55, 95};
        // Here the measurer's result is thrown away: the bottoms stay as they were and paragraph 1
        // remains stale.
        QTest::newRow("no such paragraph")
            << int(Then::StopBeforeThis) << 1 << true << QVector<double>{10, 30, 60, 100};
    }
    void remeasuringStopsWhereTheMeasurerSays()
    {
        QFETCH(int, then);
        QFETCH(int, next);
        QFETCH(bool, staleAfter);
        QFETCH(QVector<double>, bottoms);
        ParagraphIndex index = fourParagraphs();
        // A factor of 1 keeps these whole-pixel heights and marks all paragraphs stale, so that
        // paragraph 1 is asked for.
        index.scaleAll(1, 64);
        const int stoppedAt = index.remeasure(1, 4, [&](int, Measured* measured) {
            *measured = {15, 1, Then(then) != Then::RetryThis};
            return Then(then);
        });
        QCOMPARE(stoppedAt, next);
        QCOMPARE(index.isStale(1), staleAfter);
        QCOMPARE(bottomsOf(index), bottoms);
    }
};

QTEST_APPLESS_MAIN(ParagraphIndexTest)
#include "ParagraphIndexTest.moc"
