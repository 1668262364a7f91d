/*
 * Checks the two halves of SgrScanner: nextSequence() finds complete colour sequences in a text,
 * and change() turns the parameters between the bracket and the 'm' into an effect on the format.
 * That effect says whether there was a reset, whether bright is on afterwards, and which colours
 * and underline were set. The bright state is passed in by the caller, as it outlives a single
 * sequence.
 */
#include "console/SgrScanner.h"

#include <QTest>

using Rgb = SgrScanner::Rgb;
using Underline = SgrScanner::Underline;
// Lets the enum travel through QVariant, which the columns of the test data and QFETCH need.
Q_DECLARE_METATYPE(Underline)

namespace {

constexpr Rgb noColour = 0; // no colour given: every colour the scanner gives is opaque

Rgb given(const std::optional<Rgb>& colour)
{
    return colour.value_or(noColour);
}

} // namespace

class SgrScannerTest : public QObject
{
    Q_OBJECT

private slots:
    void completeSequencesAreFoundAndOthersAreText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found"); // escape and 'm' of each sequence
        QTest::newRow("two sequences")
            << QString("\x1b[1;31mrot\x1b[0m") << QList<int>{0, 6, 10, 13};
        // Without a parameter it is not reported, so it stays in the text like the cursor movement
        // below.
        QTest::newRow("no parameter") << QString("\x1b[mtext") << QList<int>{};
        QTest::newRow("cursor movement") << QString("\x1b[2;5Htext") << QList<int>{};
        QTest::newRow("private mode") << QString("\x1b[?25ltext") << QList<int>{};
        // The literal is split because a hex escape takes all hex digits that follow: "\\x1b31"
        // would be read as one character.
        QTest::newRow("no bracket") << QString("\x1b"
                                               "31mtext")
                                    << QList<int>{};
        // The second escape ends the attempt begun at 0, and the search goes on from it rather
        // than past it: the sequence found runs from 2 to 6.
        QTest::newRow("an escape inside an unfinished one")
            << QString("\x1b[\x1b[32m") << QList<int>{2, 6};
        QTest::newRow("unterminated") << QString("\x1b[31") << QList<int>{};
    }
    void completeSequencesAreFoundAndOthersAreText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        QList<int> actual;
        int end = -1;
        for (int start = SgrScanner::nextSequence(text, 0, end); start >= 0;
             start = SgrScanner::nextSequence(text, end + 1, end)) {
            actual << start << end;
        }
        QCOMPARE(actual, found);
    }

    // The whole sequences of chunks that the reads split; the reader joins them again.
    void aSequenceSplitOverChunksHasTheEffectOfTheWhole_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<bool>("brightBefore");
        QTest::addColumn<bool>("resets");
        QTest::addColumn<bool>("bright");
        QTest::addColumn<Rgb>("foreground");
        QTest::addColumn<Rgb>("background");
        QTest::addColumn<Underline>("underline");

        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("a sequence split over two chunks")
            << "31" << false << false << false << Rgb(0xffbb0000) << noColour << Underline::Kept;
        row("a sequence split after its escape")
            << "1;32" << false << false << true << Rgb(0xff55ff55) << noColour << Underline::Kept;
        row("a sequence split over three chunks")
            << "1;34" << false << false << true << Rgb(0xff5555ff) << noColour << Underline::Kept;
        // A colour is settled when its number is read. Bold after 31 leaves it normal red, while 1
        // before 32 above gives the bright green; the bright flag is on in both.
        row("red then bold is normal red")
            << "31;1" << false << false << true << Rgb(0xffbb0000) << noColour << Underline::Kept;
        row("bright flag from before")
            << "40" << true << false << true << noColour << Rgb(0xff555555) << Underline::Kept;
        // The 0 clears bright and the first underline, so 35 gives the normal magenta. Only what
        // follows the reset counts, besides the fact that there was one.
        row("reset then colour and underline") << "1;33;4;0;35;4" << true << true << false
                                               << Rgb(0xffbb00bb) << noColour << Underline::On;
        // Underline is Kept rather than Off: the reset itself is told by resets.
        row("a reset after the colour clears it")
            << "31;44;0" << false << true << false << noColour << noColour << Underline::Kept;
        // Palette entry 110 is in the colour cube: 110 - 16 = 94 = 2 * 36 + 3 * 6 + 4, and the
        // levels 2, 3 and 4 are 87, af and d7.
        row("palette and true colour") << "38;5;110;48;2;10;20;30" << false << false << false
                                       << Rgb(0xff87afd7) << Rgb(0xff0a141e) << Underline::Kept;
        // The grey ramp is 8 + 10 * (n - 232): 8 for entry 232 and 238, or ee, for 255.
        row("palette greys") << "38;5;232;48;5;255" << false << false << false << Rgb(0xff080808)
                             << Rgb(0xffeeeeee) << Underline::Kept;
        // 38;5;256 and 38;2;1;300;1 are consumed whole without a colour. Were their numbers read
        // singly, the 1 would switch bright on and the 31 would no longer be normal red.
        row("out-of-range colour parameters are used up")
            << "38;5;256;38;2;1;300;1;31" << false << false << false << Rgb(0xffbb0000) << noColour
            << Underline::Kept;
        row("an oversized number is skipped") << "99999999999;32;24" << false << false << false
                                              << Rgb(0xff00bb00) << noColour << Underline::Off;
        // An empty parameter is not taken as 0, which would be a reset.
        row("empty parameters change nothing")
            << ";" << false << false << false << noColour << noColour << Underline::Kept;
    }
    void aSequenceSplitOverChunksHasTheEffectOfTheWhole()
    {
        QFETCH(QString, parameters);
        QFETCH(bool, brightBefore);
        QFETCH(bool, resets);
        QFETCH(bool, bright);
        QFETCH(Rgb, foreground);
        QFETCH(Rgb, background);
        QFETCH(Underline, underline);
        const SgrScanner::Change change = SgrScanner::change(parameters, brightBefore);
        QCOMPARE(change.resets, resets);
        QCOMPARE(change.bright, bright);
        QCOMPARE(given(change.foreground), foreground);
        QCOMPARE(given(change.background), background);
        QCOMPARE(change.underline, underline);
    }
};

QTEST_APPLESS_MAIN(SgrScannerTest)
#include "SgrScannerTest.moc"
