/*
 * Makes repeatable MUD-like text of a requested size for the benches. floodText seeds one
 * generator and passes it by reference to the builder for the chosen kind, so each draw depends on
 * those before it. The builders count line length in characters but the flood's size in UTF-8
 * bytes, and add whole lines until that size is reached. floodKindNamed turns a command-line word
 * into the kind to pass in.
 */
#include "FloodText.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <random>

namespace {

constexpr int lineLength = 80;
constexpr int colourChangesPerLine = 4;
constexpr int plainShortest = 60;
constexpr int plainLongest = 100;
// Dense colouring: a new colour after this many words at most.
constexpr int wordsPerColourRun = 3;

const char* const words[] = {
    "Der",       "Drache", "faucht",  "über",    "die",      "Brücke", "und",     "König",
    "Ödland",    "grün",   "Straße",  "Schwert", "Rüstung",  "Äxte",   "glühen",  "Nebel",
    "weißer",    "Zwerg",  "Elfen",   "Höhle",   "schläft",  "Gold",   "fließt",  "Tür",
    "öffnet",    "sich",   "Wächter", "grüßt",   "Eldrakar", "Tränke", "Kämpfer", "Magier",
    "Schlüssel", "Truhe",  "Ruinen",  "Wölfe",   "heulen",   "Mond",   "süßer",   "Met",
};
// The last entry holds two codes, so one insertion can bring two sequences in a row.
const char* const sequences[] = {
    "\x1b[1;32m", "\x1b[0m",  "\x1b[33m",    "\x1b[0;36m",  "\x1b[1;31m",
    "\x1b[4m",    "\x1b[24m", "\x1b[37;44m", "\x1b[22;35m", "\x1b[1m\x1b[34m",
};

const char* const denseColours[] = {
    "\x1b[31m", "\x1b[32m", "\x1b[33m",   "\x1b[34m", "\x1b[35m",
    "\x1b[36m", "\x1b[37m", "\x1b[1;33m", "\x1b[0m",  "\x1b[1;36m",
};

using Random = std::mt19937;

QString wordOf(Random& random)
{
    // Both bounds are inclusive, hence the - 1 to stay inside the table.
    std::uniform_int_distribution<int> word(0, int(std::size(words)) - 1);
    return QString::fromUtf8(words[word(random)]);
}

QByteArray plainText(qint64 bytes, Random& random)
{
    std::uniform_int_distribution<int> length(plainShortest, plainLongest);
    QByteArray flood;
    // The spare bytes take the last line, which may start just below the requested size: 100
    // characters of two bytes plus CR LF need 202.
    flood.reserve(bytes + 256);
    while (flood.size() < bytes) {
        const int target = length(random);
        QString line;
        while (line.size() < target) {
            line += wordOf(random) + QLatin1Char(' ');
        }
        // The loop stops at or past the target, so the cut gives exactly that length, often in the
        // middle of a word.
        line.truncate(target);
        flood += line.toUtf8();
        flood += "\r\n";
    }
    return flood;
}

QByteArray denseText(qint64 bytes, Random& random)
{
    std::uniform_int_distribution<int> colour(0, int(std::size(denseColours)) - 1);
    std::uniform_int_distribution<int> runWords(1, wordsPerColourRun);
    QByteArray flood;
    flood.reserve(bytes + 256);
    while (flood.size() < bytes) {
        QByteArray line;
        int visible = 0;
        while (visible < lineLength) {
            line += denseColours[colour(random)];
            // The line's end also ends a run. Lines aren't cut: from 79 visible characters,
            // "Schlüssel" and its space still lead to 89.
            for (int n = runWords(random); n > 0 && visible < lineLength; --n) {
                const QString word = wordOf(random) + QLatin1Char(' ');
                visible += word.size();
                line += word.toUtf8();
            }
        }
        flood += line;
        // The reset keeps the last colour from running into the next line.
        flood += "\x1b[0m\r\n";
    }
    return flood;
}

QByteArray gameText(qint64 bytes, Random& random)
{
    std::uniform_int_distribution<int> word(0, int(std::size(words)) - 1);
    std::uniform_int_distribution<int> sequence(0, int(std::size(sequences)) - 1);
    // Column 80 is allowed and puts the sequence after the last character.
    std::uniform_int_distribution<int> column(0, lineLength);

    QByteArray flood;
    flood.reserve(bytes + 256);
    while (flood.size() < bytes) {
        QString line;
        while (line.size() < lineLength) {
            line += QString::fromUtf8(words[word(random)]) + QLatin1Char(' ');
        }
        line.truncate(lineLength);
        int columns[colourChangesPerLine];
        for (int& c : columns) {
            c = column(random);
        }
        std::sort(std::begin(columns), std::end(columns));
        // Going from the rightmost column to the left keeps the remaining positions valid. With
        // columns 10 and 30, inserting at 10 first would shift the text meant for 30 by the
        // sequence's length.
        for (int i = colourChangesPerLine - 1; i >= 0; --i) {
            line.insert(columns[i], QString::fromLatin1(sequences[sequence(random)]));
        }
        flood += line.toUtf8();
        flood += "\r\n";
    }
    return flood;
}

} // namespace

QByteArray floodText(qint64 bytes, FloodKind kind)
{
    // The fixed seed starts every call afresh, so a shorter flood is the beginning of a longer one
    // of the same kind.
    Random random(20240611);
    switch (kind) {
    case FloodKind::Plain:
        return plainText(bytes, random);
    case FloodKind::Dense:
        return denseText(bytes, random);
    case FloodKind::Game:
        break;
    }
    return gameText(bytes, random);
}

// The match is case-sensitive, and an unknown name leaves *kind untouched.
bool floodKindNamed(const QString& name, FloodKind* kind)
{
    static const struct
    {
        const char* name;
        FloodKind kind;
    } kinds[] = {
        {"plain", FloodKind::Plain}, {"game", FloodKind::Game}, {"dense", FloodKind::Dense}};
    for (const auto& known : kinds) {
        if (name == QLatin1String(known.name)) {
            *kind = known.kind;
            return true;
        }
    }
    return false;
}
