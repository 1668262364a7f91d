#pragma once

#include <QStringView>
#include <QTextLayout>
#include <QVector>

class QTextCharFormat;

// The format ranges of a text layout, built from the formats of the paragraph's fragments
// one after the other, for the whole paragraph or a part of it.
class FormatRanges
{
public:
    // Measuring needs only what decides sizes; drawing needs every format.
    enum class Purpose
    {
        Measuring,
        Drawing
    };

    explicit FormatRanges(Purpose purpose) : purpose(purpose) {}

    // The font of a format as far as it decides the size of the text: lines drawn over or
    // under it do not.
    static QFont sizingFont(const QTextCharFormat& format);

    // Text of a fragment in the format at `start` of the layout's text. Once text that a font
    // without shaping draws wrong comes in, all of the layout's text is shaped: a run shaped
    // alone would break the text into other items, and its lines into other heights, than
    // the toolkit's layout of the paragraph.
    void add(int start, QStringView text, const QTextCharFormat& format);
    const QVector<QTextLayout::FormatRange>& ranges() const { return built; }

private:
    Purpose purpose;
    QVector<QTextLayout::FormatRange> built;
    // Whether the last range may take in the next piece of text.
    bool extendable = false;
    bool shaping = false;
};
