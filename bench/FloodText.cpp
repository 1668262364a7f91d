/*
 * Builds lines of random words cut to 80 characters, puts colour sequences in at random columns
 * and repeats until the wanted size is reached. The fixed seed gives the same flood on each run
 * with the same standard library, so measurements can be compared.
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

const char* const words[] = {
    "Der",       "Drache", "faucht",  "über",    "die",      "Brücke", "und",     "König",
    "Ödland",    "grün",   "Straße",  "Schwert", "Rüstung",  "Äxte",   "glühen",  "Nebel",
    "weißer",    "Zwerg",  "Elfen",   "Höhle",   "schläft",  "Gold",   "fließt",  "Tür",
    "öffnet",    "sich",   "Wächter", "grüßt",   "Eldrakar", "Tränke", "Kämpfer", "Magier",
    "Schlüssel", "Truhe",  "Ruinen",  "Wölfe",   "heulen",   "Mond",   "süßer",   "Met",
};
const char* const sequences[] = {
    "\x1b[1;32m", "\x1b[0m",  "\x1b[33m",    "\x1b[0;36m",  "\x1b[1;31m",
    "\x1b[4m",    "\x1b[24m", "\x1b[37;44m", "\x1b[22;35m", "\x1b[1m\x1b[34m",
};

} // namespace

QByteArray floodText(qint64 bytes)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> word(0, int(std::size(words)) - 1);
    std::uniform_int_distribution<int> sequence(0, int(std::size(sequences)) - 1);
    std::uniform_int_distribution<int> column(0, lineLength);

    QByteArray flood;
    // The last line may overshoot: at most 160 bytes of text, 36 of sequences and 2 of line end,
    // which fits into 256.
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
        // From right to left, so an insertion leaves the smaller columns valid: with 10 and 30,
        // inserting at 30 first does not move 10.
        for (int i = colourChangesPerLine - 1; i >= 0; --i) {
            line.insert(columns[i], QString::fromLatin1(sequences[sequence(random)]));
        }
        flood += line.toUtf8();
        flood += "\r\n";
    }
    return flood;
}
