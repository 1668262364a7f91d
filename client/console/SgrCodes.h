#pragma once

#include <QStringView>
#include <QtGlobal>

// What the parameters of one SGR sequence (ESC '[' parameters 'm') do, and the palette they
// pick from. Free of widgets and formats.
class SgrCodes
{
public:
    // 0xffrrggbb, as Qt's QRgb.
    using Rgb = quint32;

    enum class Toggle : quint8
    {
        Kept,
        On,
        Off
    };

    struct Colour
    {
        enum class Kind : quint8
        {
            Kept,
            Given,
            Default // the theme's
        };
        Kind kind = Kind::Kept;
        Rgb rgb = 0;
    };

    // What one sequence does. A reset clears colours, weight, underline and inverse first;
    // what is given after it then applies.
    struct Change
    {
        bool resets = false;
        bool bright = false; // afterwards: SGR 1 sets it, 0 and 22 clear it
        Colour foreground;
        Colour background;
        Toggle underline = Toggle::Kept;
        Toggle inverse = Toggle::Kept;
    };

    // What the parameters between '[' and 'm' do, with the bright flag as it was before. An
    // empty parameter is 0, so ESC '[' 'm' resets.
    static Change change(QStringView parameters, bool bright);

    // One of the eight basic colours, in its normal or bright form.
    static Rgb basicColour(int index, bool bright);
    // The 256-colour palette: the basic colours (normal, then bright), the 6x6x6 colour cube,
    // then 24 greys.
    static Rgb paletteColour(int index);
};
