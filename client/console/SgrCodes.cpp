/*
 * Turns the parameter text of one SGR sequence into a single change of format, without touching a
 * document. The text is first split into numbers, which are then walked from left to right, so
 * later codes override or build on earlier ones. A 38 or 48 hands the walk to a reader that takes
 * the colour and reports how many numbers it used. The only state carried between sequences is the
 * bright flag, which comes in as an argument and goes out in the result.
 */
#include "console/SgrCodes.h"

#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace {

constexpr char16_t separator = u';';

struct PaletteEntry
{
    SgrCodes::Rgb normal;
    SgrCodes::Rgb bright;
};

constexpr SgrCodes::Rgb opaque = 0xff000000;

// The index is the code's distance from the start of its run, so 31 and 41 both pick entry 1.
constexpr PaletteEntry palette[8] = {
    {opaque | 0x000000, opaque | 0x555555}, {opaque | 0xbb0000, opaque | 0xff5555},
    {opaque | 0x00bb00, opaque | 0x55ff55}, {opaque | 0xbbbb00, opaque | 0xffff55},
    {opaque | 0x0000bb, opaque | 0x5555ff}, {opaque | 0xbb00bb, opaque | 0xff55ff},
    {opaque | 0x00bbbb, opaque | 0x55ffff}, {opaque | 0xbbbbbb, opaque | 0xffffff},
};

constexpr int reset = 0;
constexpr int bold = 1;
constexpr int underlined = 4;
constexpr int inverse = 7;
constexpr int normalIntensity = 22;
constexpr int notUnderlined = 24;
constexpr int notInverse = 27;
constexpr int firstForeground = 30;
constexpr int defaultForeground = 39;
constexpr int firstBackground = 40;
constexpr int defaultBackground = 49;
constexpr int firstBrightForeground = 90;
constexpr int firstBrightBackground = 100;
constexpr int basicColours = std::size(palette);
// 38 and 48 take their colour from the parameters after them: "5;n" picks one of the 256
// palette colours, "2;r;g;b" gives it directly.
constexpr int extendedForeground = 38;
constexpr int extendedBackground = 48;
constexpr int paletteSelector = 5;
constexpr int directSelector = 2;
constexpr int paletteSize = 256;
constexpr int firstCubeIndex = 16;
constexpr int cubeSide = 6;
// 16 + 6 * 6 * 6 = 232, which leaves 232 to 255 for the greys.
constexpr int firstGreyIndex = firstCubeIndex + cubeSide * cubeSide * cubeSide;
// A table because the steps are uneven: the first is 95, the others 40.
constexpr int cubeLevels[cubeSide] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
constexpr int firstGreyLevel = 0x08;
constexpr int greyStep = 10;

// Each part must be within 0 to 255; a larger one would spill into the bits of its neighbour.
SgrCodes::Rgb rgb(int red, int green, int blue)
{
    return opaque | SgrCodes::Rgb(red) << 16 | SgrCodes::Rgb(green) << 8 | SgrCodes::Rgb(blue);
}

// The parameters as numbers; an empty one is 0, one too large for an int is no number.
class Codes
{
public:
    // Characters are taken as digits unchecked, so the text must hold only digits and semicolons.
    // Empty text still gives one 0, so a sequence without parameters acts as a reset.
    explicit Codes(QStringView parameters)
    {
        int value = 0;
        for (const QChar c : parameters) {
            if (c == separator) {
                values.append(value);
                value = 0;
                continue;
            }
            const int digit = c.unicode() - u'0';
            // Tests before multiplying, so the int cannot overflow: 2147483647 still fits,
            // 2147483648 becomes noNumber. The value < 0 test keeps it so for the digits that
            // follow, until the next separator.
            value = value < 0 || value > (std::numeric_limits<int>::max() - digit) / 10
                        ? noNumber
                        : value * 10 + digit;
        }
        // The last number has no separator after it; "1;" therefore gives 1 and 0.
        values.append(value);
    }
    int size() const { return values.size(); }
    bool valid(int i) const { return values[i] != noNumber; }
    int at(int i) const { return values[i]; }

private:
    static constexpr int noNumber = -1;
    QVarLengthArray<int, 16> values;
};

struct ExtendedColour
{
    std::optional<SgrCodes::Rgb> rgb;
    int parametersUsed = 0; // after the 38 or 48
};

// Reads the colour that follows a 38 or 48 from codes[from]. Its parameters are used up even
// when they are incomplete or out of range, so none of them is read as a code of its own.
ExtendedColour readExtendedColour(const Codes& codes, int from)
{
    ExtendedColour colour;
    if (from >= codes.size()) {
        return colour;
    }
    const int selector = codes.at(from);
    const int components = !codes.valid(from)            ? 0
                           : selector == paletteSelector ? 1
                           : selector == directSelector  ? 3
                                                         : 0;
    // Counts the selector and those of its components that are there. For "38;2;10;20" that is 1 +
    // min(3, 2) = 3, which is not above the 3 components, so no colour comes back. An unknown
    // selector is used up alone.
    colour.parametersUsed = 1 + std::min<int>(components, codes.size() - from - 1);
    if (components == 0 || colour.parametersUsed <= components) {
        return colour;
    }
    int values[3] = {};
    for (int c = 0; c < components; ++c) {
        values[c] = codes.at(from + 1 + c);
        if (!codes.valid(from + 1 + c) || values[c] >= paletteSize) {
            return colour;
        }
    }
    colour.rgb =
        components == 1 ? SgrCodes::paletteColour(values[0]) : rgb(values[0], values[1], values[2]);
    return colour;
}

SgrCodes::Colour given(SgrCodes::Rgb rgb)
{
    return SgrCodes::Colour{SgrCodes::Colour::Kind::Given, rgb};
}

} // namespace

// Without a 0, 1 or 22 among the codes, the result returns the bright flag as it was passed in.
SgrCodes::Change SgrCodes::change(QStringView parameters, bool bright)
{
    Change change;
    change.bright = bright;
    const Codes codes(parameters);
    for (int i = 0; i < codes.size(); ++i) {
        // A number too large is skipped alone; the codes after it still count.
        if (!codes.valid(i)) {
            continue;
        }
        const int value = codes.at(i);
        if (value == reset) {
            // Drops what earlier codes collected, along with the bright flag passed in; later
            // codes add to the reset. "31;0;4" resets and underlines, and the red is gone.
            change = Change{};
            change.resets = true;
        } else if (value == bold) {
            change.bright = true;
        } else if (value == underlined || value == notUnderlined) {
            change.underline = value == underlined ? Toggle::On : Toggle::Off;
        } else if (value == inverse || value == notInverse) {
            change.inverse = value == inverse ? Toggle::On : Toggle::Off;
        } else if (value == normalIntensity) {
            change.bright = false;
        } else if (value >= firstForeground && value < firstForeground + basicColours) {
            // The flag is read at this moment, so order matters: "1;31" gives the bright red
            // 0xff5555, "31;1" the normal 0xbb0000.
            change.foreground = given(basicColour(value - firstForeground, change.bright));
        } else if (value >= firstBackground && value < firstBackground + basicColours) {
            change.background = given(basicColour(value - firstBackground, change.bright));
        } else if (value >= firstBrightForeground && value < firstBrightForeground + basicColours) {
            // Bright by its own code, so the flag is neither read nor changed.
            change.foreground = given(basicColour(value - firstBrightForeground, true));
        } else if (value >= firstBrightBackground && value < firstBrightBackground + basicColours) {
            change.background = given(basicColour(value - firstBrightBackground, true));
        } else if (value == defaultForeground || value == defaultBackground) {
            (value == defaultForeground ? change.foreground : change.background) =
                Colour{Colour::Kind::Default, 0};
        } else if (value == extendedForeground || value == extendedBackground) {
            const ExtendedColour colour = readExtendedColour(codes, i + 1);
            // The loop's own step then moves past the last number used. In "38;5;1;4" two are used
            // and 4 is read next; otherwise the 1 would switch to bright.
            i += colour.parametersUsed;
            if (colour.rgb) {
                (value == extendedForeground ? change.foreground : change.background) =
                    given(*colour.rgb);
            }
        }
    }
    return change;
}

// The index must be 0 to 7; it is not checked here.
SgrCodes::Rgb SgrCodes::basicColour(int index, bool bright)
{
    return bright ? palette[index].bright : palette[index].normal;
}

// Takes 0 to 255, which readExtendedColour checks beforehand. The first 16 are the two palette
// halves whatever the bright flag says: 9 is entry 1, bright.
SgrCodes::Rgb SgrCodes::paletteColour(int index)
{
    if (index < firstCubeIndex) {
        return basicColour(index % basicColours, index >= basicColours);
    }
    if (index < firstGreyIndex) {
        // The cube index is a number of three base-6 digits, red first. For 196 it is 180, with
        // digits 5, 0, 0, so the colour is 0xff0000.
        const int cube = index - firstCubeIndex;
        return rgb(cubeLevels[cube / (cubeSide * cubeSide)], cubeLevels[cube / cubeSide % cubeSide],
                   cubeLevels[cube % cubeSide]);
    }
    // Runs from 8 at index 232 to 238 at 255.
    const int grey = firstGreyLevel + greyStep * (index - firstGreyIndex);
    return rgb(grey, grey, grey);
}
