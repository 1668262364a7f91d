#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// The colour sequences the console understands, ESC '[' parameters 'm' with parameters of
// digits and ';', and the palette they pick from. Free of widgets and formats, so the log,
// the chunk reader and the console all read the same grammar.
class SgrScanner
{
public:
    // 0xffrrggbb, as Qt's QRgb.
    using Rgb = quint32;

    enum class Underline : quint8
    {
        Kept,
        On,
        Off
    };

    // What one sequence does. A reset clears colours, weight and underline first; the
    // colours and the underline given after it then apply.
    struct Change
    {
        bool resets = false;
        bool bright = false; // afterwards: SGR 1 sets it, 0 and 22 clear it
        std::optional<Rgb> foreground;
        std::optional<Rgb> background;
        Underline underline = Underline::Kept;
    };

    // The index of the 'm' that ends the sequence beginning at escape, or -1 when none does.
    static int sequenceEnd(QStringView text, int escape);
    // The next complete sequence at or after from: its escape's index, or -1; end gets the
    // index of its 'm'.
    static int nextSequence(QStringView text, int from, int& end);
    // Where the text ends in the beginning of a sequence (an escape, then perhaps '[' and
    // parameters) no longer than limit, or -1.
    static int unfinishedStart(QStringView text, int limit);
    // Where the run of complete sequences that ends at end begins (end when none does),
    // without reaching more than limit characters before the end of the text.
    static int sequenceRunStart(QStringView text, int end, int limit);

    // What the parameters between '[' and 'm' do, with the bright flag as it was before.
    static Change change(QStringView parameters, bool bright);

    // One of the eight basic colours, in its normal or bright form.
    static Rgb basicColour(int index, bool bright);
    // The 256-colour palette: the basic colours (normal, then bright), the 6x6x6 colour cube,
    // then 24 greys.
    static Rgb paletteColour(int index);
};
