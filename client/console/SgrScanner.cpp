/*
 * Finds colour sequences in text, each an escape, "[", digits and semicolons, then "m", and turns
 * their parameters into a Change. One group of functions works on positions in the raw text:
 * searching forward, spotting a sequence cut off at the end, and walking back over a run of
 * complete ones. The other reads the parameter string between "[" and "m", code by code from the
 * left. Nothing is kept between calls, so the caller passes in the bright flag.
 */
#include "console/SgrScanner.h"

#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

constexpr char16_t escape = 0x1b;
constexpr char16_t separator = u';';

struct PaletteEntry
{
    SgrScanner::Rgb normal;
    SgrScanner::Rgb bright;
};

constexpr SgrScanner::Rgb opaque = 0xff000000;

// Indexed by the code's distance from 30 or 40: 31 picks entry 1, which is 0xbb0000, or 0xff5555
// when bright.
constexpr PaletteEntry palette[8] = {
    {opaque | 0x000000, opaque | 0x555555}, {opaque | 0xbb0000, opaque | 0xff5555},
    {opaque | 0x00bb00, opaque | 0x55ff55}, {opaque | 0xbbbb00, opaque | 0xffff55},
    {opaque | 0x0000bb, opaque | 0x5555ff}, {opaque | 0xbb00bb, opaque | 0xff55ff},
    {opaque | 0x00bbbb, opaque | 0x55ffff}, {opaque | 0xbbbbbb, opaque | 0xffffff},
};

constexpr int reset = 0;
constexpr int bold = 1;
constexpr int underlined = 4;
constexpr int normalIntensity = 22;
constexpr int notUnderlined = 24;
constexpr int firstForeground = 30;
constexpr int firstBackground = 40;
// Taken from the table, so the ranges 30 to 37 and 40 to 47 cannot run past it.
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
// 16 + 6 * 6 * 6 = 232, which leaves 232 to 255 for the 24 greys.
constexpr int firstGreyIndex = firstCubeIndex + cubeSide * cubeSide * cubeSide;
constexpr int cubeLevels[cubeSide] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
constexpr int firstGreyLevel = 0x08;
constexpr int greyStep = 10;

bool isParameter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == separator;
}

SgrScanner::Rgb rgb(int red, int green, int blue)
{
    return opaque | SgrScanner::Rgb(red) << 16 | SgrScanner::Rgb(green) << 8 |
           SgrScanner::Rgb(blue);
}

// The parameters as numbers; one that is empty or too large for an int is no number.
class Codes
{
public:
    // There is one value more than there are separators, so even an empty string gives one, marked
    // as no number. "1;;31" gives 1, no number, 31.
    explicit Codes(QStringView parameters)
    {
        int value = 0;
        bool digits = false;
        for (const QChar c : parameters) {
            if (c == separator) {
                values.append(digits ? value : noNumber);
                value = 0;
                digits = false;
                continue;
            }
            const int digit = c.unicode() - u'0';
            // The limit is tested before multiplying, as signed overflow is undefined. With a
            // 32-bit int, 214748364 may still take a 7 but not an 8. Once the value is negative it
            // stays so until the next separator, so further digits cannot revive it.
            value = value < 0 || value > (std::numeric_limits<int>::max() - digit) / 10
                        ? noNumber
                        : value * 10 + digit;
            digits = true;
        }
        values.append(digits ? value : noNumber);
    }
    int size() const { return values.size(); }
    bool valid(int i) const { return values[i] != noNumber; }
    int at(int i) const { return values[i]; }

private:
    static constexpr int noNumber = -1;
    QVarLengthArray<int, 16> values;
};

// No rgb means the colour was incomplete or out of range; parametersUsed holds even then.
struct ExtendedColour
{
    std::optional<SgrScanner::Rgb> rgb;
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
    // A missing or unknown selector has no components, so only the selector itself is used up.
    const int components = !codes.valid(from)            ? 0
                           : selector == paletteSelector ? 1
                           : selector == directSelector  ? 3
                                                         : 0;
    // In "38;2;10;20" two of three components are there, so 3 parameters are used; that is not
    // more than 3, and no colour results. In "38;5;196" 2 are used, more than the 1 component, so
    // it is complete.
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
    colour.rgb = components == 1 ? SgrScanner::paletteColour(values[0])
                                 : rgb(values[0], values[1], values[2]);
    return colour;
}

} // namespace

// Expects start to be at an escape and returns the index of the closing "m", or -1. For an escape
// followed by "[31m" at 0 that is 4. At least one parameter character is required.
int SgrScanner::sequenceEnd(QStringView text, int start)
{
    const int size = int(text.size());
    int i = start + 1;
    if (i >= size || text[i] != u'[') {
        return -1;
    }
    const int parametersStart = ++i;
    while (i < size && isParameter(text[i].unicode())) {
        ++i;
    }
    return i < size && text[i] == u'm' && i > parametersStart ? i : -1;
}

// Use end only when the result is not -1; escapes that begin no complete sequence overwrite it as
// well.
int SgrScanner::nextSequence(QStringView text, int from, int& end)
{
    for (int start = int(text.indexOf(QChar(escape), from)); start >= 0;
         start = int(text.indexOf(QChar(escape), start + 1))) {
        end = sequenceEnd(text, start);
        if (end >= 0) {
            return start;
        }
    }
    return -1;
}

// Finds a tail that more text could complete, such as an escape alone or one followed by "[3". A
// complete sequence gives -1, because its "m" does not fit. A tail longer than limit, counting the
// escape, is not reported either.
int SgrScanner::unfinishedStart(QStringView text, int limit)
{
    const int size = int(text.size());
    const int start = int(text.lastIndexOf(QChar(escape)));
    if (start < 0 || size - start > limit) {
        return -1;
    }
    for (int i = start + 1; i < size; ++i) {
        const bool fits = i == start + 1 ? text[i] == u'[' : isParameter(text[i].unicode());
        if (!fits) {
            return -1;
        }
    }
    return start;
}

// Walks back from end over complete sequences that touch each other, and returns where the first
// begins, or end itself if none stands there. With "ab", then the sequences for 1 and 31, and end
// at 11, it steps to 6 and then to 2, where "b" stops it.
int SgrScanner::sequenceRunStart(QStringView text, int end, int limit)
{
    const int size = int(text.size());
    int start = end;
    for (;;) {
        if (start < 1 || text[start - 1] != u'm') {
            return start;
        }
        int i = start - 2;
        while (i >= 0 && isParameter(text[i].unicode())) {
            --i;
        }
        // The test for i below 1 must come before text[i - 1] is read. The limit is measured from
        // the end of the text, not from end.
        if (i == start - 2 || i < 1 || text[i] != u'[' || text[i - 1] != escape ||
            size - (i - 1) > limit) {
            return start;
        }
        start = i - 1;
    }
}

// Order matters: starting from not bright, "1;31" gives the bright red, while "31;1" gives the
// normal red and only then sets the flag for later colours.
SgrScanner::Change SgrScanner::change(QStringView parameters, bool bright)
{
    Change change;
    change.bright = bright;
    const Codes codes(parameters);
    for (int i = 0; i < codes.size(); ++i) {
        if (!codes.valid(i)) {
            continue;
        }
        const int value = codes.at(i);
        if (value == reset) {
            // Drops what earlier codes of the same string set, so in "4;0;31" only the reset and
            // the red remain.
            change = Change{};
            change.resets = true;
        } else if (value == bold) {
            change.bright = true;
        } else if (value == underlined) {
            change.underline = Underline::On;
        } else if (value == normalIntensity) {
            change.bright = false;
        } else if (value == notUnderlined) {
            change.underline = Underline::Off;
        } else if (value >= firstForeground && value < firstForeground + basicColours) {
            change.foreground = basicColour(value - firstForeground, change.bright);
        } else if (value >= firstBackground && value < firstBackground + basicColours) {
            change.background = basicColour(value - firstBackground, change.bright);
        } else if (value == extendedForeground || value == extendedBackground) {
            const ExtendedColour colour = readExtendedColour(codes, i + 1);
            // Skips the colour's parameters. In "38;5;1;4" the next code read is the 4, for
            // underline; without the skip the 1 would be taken for bold.
            i += colour.parametersUsed;
            if (colour.rgb) {
                (value == extendedForeground ? change.foreground : change.background) = colour.rgb;
            }
        }
    }
    return change;
}

// The index must be 0 to 7; it is not checked here.
SgrScanner::Rgb SgrScanner::basicColour(int index, bool bright)
{
    return bright ? palette[index].bright : palette[index].normal;
}

// Takes 0 to 255. Index 9 is the bright entry 1, whatever the current bright flag. Index 196 is
// 180 within the cube, so its levels are 5, 0, 0 and the colour is 0xff0000.
SgrScanner::Rgb SgrScanner::paletteColour(int index)
{
    if (index < firstCubeIndex) {
        return basicColour(index % basicColours, index >= basicColours);
    }
    if (index < firstGreyIndex) {
        const int cube = index - firstCubeIndex;
        return rgb(cubeLevels[cube / (cubeSide * cubeSide)], cubeLevels[cube / cubeSide % cubeSide],
                   cubeLevels[cube % cubeSide]);
    }
    // The levels run from 8 at index 232 to 238 at 255; index 244 gives 8 + 10 * 12 = 128.
    const int grey = firstGreyLevel + greyStep * (index - firstGreyIndex);
    return rgb(grey, grey, grey);
}
