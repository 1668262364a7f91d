/*
 * Checks how SgrCodes::change() turns the parameters of one colour sequence, plus the bright flag
 * left by earlier ones, into a set of changes. Qt Test fills the table from the _data slot, then
 * runs the slot of the same name once per row. The expected values are differences, not a final
 * look: Kept means the sequence leaves that attribute alone, and a reset is reported separately in
 * resets. Codes act from left to right, so many rows differ only in order.
 */
#include "console/SgrCodes.h"

#include <QTest>

using Rgb = SgrCodes::Rgb;
using Toggle = SgrCodes::Toggle;
// Lets QVariant hold a Toggle, which the table's columns and QFETCH need.
Q_DECLARE_METATYPE(Toggle)

namespace {

// Every colour the codes give is opaque.
constexpr Rgb noColour = 0;
// Like noColour it has a zero alpha byte, so neither marker can equal a real colour such as
// 0xff080808.
constexpr Rgb themeColour = 1;

// Folds kind and value into one number, so a single column can expect a colour, the theme's or
// none; rgb is read only when the kind is Given.
Rgb given(const SgrCodes::Colour& colour)
{
    switch (colour.kind) {
    case SgrCodes::Colour::Kind::Given:
        return colour.rgb;
    case SgrCodes::Colour::Kind::Default:
        return themeColour;
    case SgrCodes::Colour::Kind::Kept:
        break;
    }
    return noColour;
}

} // namespace

class SgrCodesTest : public QObject
{
    Q_OBJECT

private slots:
    void eachSequenceChangesWhatItNames_data()
    {
        // Each row must stream its values in this column order and with exactly these types; a
        // string literal is stored as a QString.
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<bool>("brightBefore");
        QTest::addColumn<bool>("resets");
        QTest::addColumn<bool>("bright");
        QTest::addColumn<Rgb>("foreground");
        QTest::addColumn<Rgb>("background");
        QTest::addColumn<Toggle>("underline");
        QTest::addColumn<Toggle>("inverse");

        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("a sequence split over two chunks")
            << "31" << false << false << false << Rgb(0xffbb0000) << noColour << Toggle::Kept
            << Toggle::Kept;
        // The 1 comes first, so 32 gives the bright 0xff55ff55 instead of 0xff00bb00.
        row("a sequence split after its escape")
            << "1;32" << false << false << true << Rgb(0xff55ff55) << noColour << Toggle::Kept
            << Toggle::Kept;
        row("a sequence split over three chunks")
            << "1;34" << false << false << true << Rgb(0xff5555ff) << noColour << Toggle::Kept
            << Toggle::Kept;
        // A colour is settled when its code is read; the later 1 only sets the flag for colours
        // still to come.
        row("red then bold is normal red") << "31;1" << false << false << true << Rgb(0xffbb0000)
                                           << noColour << Toggle::Kept << Toggle::Kept;
        row("bright flag from before") << "40" << true << false << true << noColour
                                       << Rgb(0xff555555) << Toggle::Kept << Toggle::Kept;
        // The 0 drops the flag, the 33 and the first 4; what follows it starts afresh, so 35 is
        // normal and the last 4 counts.
        row("reset then colour and underline")
            << "1;33;4;0;35;4" << true << true << false << Rgb(0xffbb00bb) << noColour << Toggle::On
            << Toggle::Kept;
        // Colours go back to Kept, not to Default: resets alone tells the caller to drop the old
        // look.
        row("a reset after the colour clears it") << "31;44;0" << false << true << false << noColour
                                                  << noColour << Toggle::Kept << Toggle::Kept;
        // Palette entry 110 is 16 + 2*36 + 3*6 + 4, so its cube levels 2, 3, 4 give 0x87, 0xaf,
        // 0xd7.
        row("palette and true colour")
            << "38;5;110;48;2;10;20;30" << false << false << false << Rgb(0xff87afd7)
            << Rgb(0xff0a141e) << Toggle::Kept << Toggle::Kept;
        // The grey ramp is 8 + 10 * (n - 232): 8 for 232 and 238, or 0xee, for 255.
        row("palette greys") << "38;5;232;48;5;255" << false << false << false << Rgb(0xff080808)
                             << Rgb(0xffeeeeee) << Toggle::Kept << Toggle::Kept;
        // The 1 after 300 belongs to the rejected colour. Read as a code of its own, it would set
        // bright and turn 31 into 0xffff5555.
        row("out-of-range colour parameters are used up")
            << "38;5;256;38;2;1;300;1;31" << false << false << false << Rgb(0xffbb0000) << noColour
            << Toggle::Kept << Toggle::Kept;
        // Skipped is not the same as zero, which would set resets.
        row("an oversized number is skipped")
            << "99999999999;32;24" << false << false << false << Rgb(0xff00bb00) << noColour
            << Toggle::Off << Toggle::Kept;
        row("no parameter is a reset")
            << "" << true << true << false << noColour << noColour << Toggle::Kept << Toggle::Kept;
        row("empty parameters are resets")
            << ";4" << true << true << false << noColour << noColour << Toggle::On << Toggle::Kept;
        row("theme colours after given ones")
            << "31;44;39;49" << false << false << false << themeColour << themeColour
            << Toggle::Kept << Toggle::Kept;
        row("a given colour after the theme's")
            << "39;32" << false << false << false << Rgb(0xff00bb00) << noColour << Toggle::Kept
            << Toggle::Kept;
        // 91 and 107 pick bright colours without setting the flag, so bright stays false.
        row("bright colours whatever the flag")
            << "91;107" << false << false << false << Rgb(0xffff5555) << Rgb(0xffffffff)
            << Toggle::Kept << Toggle::Kept;
        row("bright colours at the ends of their range")
            << "97;100" << false << false << false << Rgb(0xffffffff) << Rgb(0xff555555)
            << Toggle::Kept << Toggle::Kept;
        row("beyond the bright colours") << "98;108" << false << false << false << noColour
                                         << noColour << Toggle::Kept << Toggle::Kept;
        row("22 clears the flag for the colours after it")
            << "1;22;32" << true << false << false << Rgb(0xff00bb00) << noColour << Toggle::Kept
            << Toggle::Kept;
        row("inverse on") << "7" << false << false << false << noColour << noColour << Toggle::Kept
                          << Toggle::On;
        // The last code wins and is reported as Off, not Kept, because inverse may have been on
        // before this sequence.
        row("inverse on and off") << "7;27" << false << false << false << noColour << noColour
                                  << Toggle::Kept << Toggle::Off;
        row("a reset forgets inverse") << "7;0" << false << true << false << noColour << noColour
                                       << Toggle::Kept << Toggle::Kept;
    }
    void eachSequenceChangesWhatItNames()
    {
        QFETCH(QString, parameters);
        QFETCH(bool, brightBefore);
        QFETCH(bool, resets);
        QFETCH(bool, bright);
        QFETCH(Rgb, foreground);
        QFETCH(Rgb, background);
        QFETCH(Toggle, underline);
        QFETCH(Toggle, inverse);
        const SgrCodes::Change change = SgrCodes::change(parameters, brightBefore);
        QCOMPARE(change.resets, resets);
        QCOMPARE(change.bright, bright);
        QCOMPARE(given(change.foreground), foreground);
        QCOMPARE(given(change.background), background);
        QCOMPARE(change.underline, underline);
        QCOMPARE(change.inverse, inverse);
    }
};

// No application object is created; the test needs neither an event loop nor a display.
QTEST_APPLESS_MAIN(SgrCodesTest)
#include "SgrCodesTest.moc"
