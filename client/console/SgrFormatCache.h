#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QVector>

// Remembers what each SGR parameter string does to a character format and to the bright flag,
// so a flood neither builds nor looks up the same formats again for every sequence.
// Formats are kept once and named by their index. Servers that colour with the full 24 bits
// make new formats without end; the document keeps each of them anyway, but the effects
// remembered here stop growing at a bound.
class SgrFormatCache
{
public:
    struct Effect
    {
        int format;
        bool bright;
        bool resets;
    };

    int intern(const QTextCharFormat& format);
    const QTextCharFormat& format(int index) const { return entries.at(index).format; }

    const Effect* find(int format, bool bright, QStringView parameters) const;
    void insert(int format, bool bright, QStringView parameters, const Effect& effect);
    // The format with the reset merged into it; remembered per format, so the reset must be
    // the same format at every call.
    int afterReset(int format, const QTextCharFormat& reset);

private:
    // A parameter string as a number: each character is one digit in base 12, so no two strings
    // share one. Zero for strings too long for that; their effects are not remembered.
    static quint64 parametersKey(QStringView parameters);
    // Equal formats give equal fingerprints; most different ones differ in them.
    static quint64 fingerprint(const QTextCharFormat& format);

    struct Slot
    {
        QTextCharFormat format;
        QHash<quint64, Effect> effects[2]; // by the bright flag before the sequence
        int afterReset = -1;
    };

    QVector<Slot> entries;
    QMultiHash<quint64, int> entriesByFingerprint;
    int lastInterned = -1;
    int rememberedEffects = 0;
};
