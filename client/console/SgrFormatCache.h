#pragma once

#include <QHash>
#include <QString>
#include <QTextCharFormat>
#include <QVector>

// Remembers what each SGR parameter string does to a character format and to the bright flag,
// so a flood neither builds nor looks up the same formats again for every sequence.
// Formats are kept once and named by their index.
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

    const Effect* find(int format, bool bright, const QString& parameters) const;
    void insert(int format, bool bright, const QString& parameters, const Effect& effect);

private:
    struct Slot
    {
        QTextCharFormat format;
        QHash<QString, Effect> effects[2]; // by the bright flag before the sequence
    };

    QVector<Slot> entries;
    int lastInterned = -1;
};
