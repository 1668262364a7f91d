/*
 * Stores each distinct character format once and hands out its index, then remembers per format
 * and bright flag what a parameter string leads to. A caller tries find first, and after a miss
 * works out the effect, interns the resulting format and calls insert. Entries are never removed
 * or reordered, so an index stays good for the life of the cache.
 */
#include "console/SgrFormatCache.h"

namespace {

constexpr quint64 keyBase = 12;
constexpr int longestKeyedParameters = 17; // 12^17 still fits into 64 bits
constexpr int mostRememberedEffects = 1 << 16;
// Fingerprint parts: the two colours side by side, the rest spread over all bits.
constexpr int backgroundShift = 32;
constexpr quint64 propertyCountSpread = 0x9e3779b97f4a7c15ULL;
constexpr quint64 underlineSpread = 0x100000001b3ULL;

} // namespace

// Expects only digits and semicolons. "1;31" has the digits 2, 11, 4, 2 and gives 2, 35, 424,
// 5090. "0" gives 1 but "00" gives 13. An empty string gives 0 too, and so is not remembered.
quint64 SgrFormatCache::parametersKey(QStringView parameters)
{
    if (parameters.size() > longestKeyedParameters) {
        return 0;
    }
    quint64 key = 0;
    for (const QChar c : parameters) {
        // '0'..'9' count 1..10 and ';' 11, so leading zeros and separators keep their place.
        const quint64 digit = c == QLatin1Char(';') ? 11 : quint64(c.unicode() - u'0') + 1;
        key = key * keyBase + digit;
    }
    return key;
}

// Only narrows the search: formats that differ in other properties can collide, so intern still
// compares them in full.
quint64 SgrFormatCache::fingerprint(const QTextCharFormat& format)
{
    auto colour = [&](int property) -> quint64 {
        return format.hasProperty(property) ? format.brushProperty(property).color().rgba() : 0;
    };
    return (colour(QTextFormat::ForegroundBrush) << backgroundShift ^
            colour(QTextFormat::BackgroundBrush)) +
           quint64(format.propertyCount()) * propertyCountSpread +
           quint64(format.underlineStyle() + 1) * underlineSpread;
}

int SgrFormatCache::afterReset(int format, const QTextCharFormat& reset)
{
    if (entries.at(format).afterReset < 0) {
        QTextCharFormat merged = entries.at(format).format;
        merged.merge(reset);
        const int index = intern(merged);
        // The entry is looked up again, since intern may append and move the entries; a reference
        // taken before it could dangle.
        entries[format].afterReset = index;
    }
    return entries.at(format).afterReset;
}

int SgrFormatCache::intern(const QTextCharFormat& format)
{
    // Runs of text in one format end here, without a fingerprint.
    if (lastInterned >= 0 && entries.at(lastInterned).format == format) {
        return lastInterned;
    }
    const quint64 key = fingerprint(format);
    for (auto it = entriesByFingerprint.constFind(key);
         it != entriesByFingerprint.constEnd() && it.key() == key; ++it) {
        if (entries.at(it.value()).format == format) {
            return lastInterned = it.value();
        }
    }
    entries.append(Slot{format, {}});
    lastInterned = entries.size() - 1;
    entriesByFingerprint.insert(key, lastInterned);
    return lastInterned;
}

// The result points into the table, so use it before the next insert, which may move it.
const SgrFormatCache::Effect* SgrFormatCache::find(int format, bool bright,
                                                   QStringView parameters) const
{
    const quint64 key = parametersKey(parameters);
    if (key == 0) {
        return nullptr;
    }
    const QHash<quint64, Effect>& effects = entries.at(format).effects[bright];
    const auto it = effects.constFind(key);
    return it == effects.constEnd() ? nullptr : &it.value();
}

void SgrFormatCache::insert(int format, bool bright, QStringView parameters, const Effect& effect)
{
    const quint64 key = parametersKey(parameters);
    // At 65536 effects nothing more is added; what is stored is still found, and other strings
    // miss each time.
    if (key != 0 && rememberedEffects < mostRememberedEffects) {
        entries[format].effects[bright].insert(key, effect);
        ++rememberedEffects;
    }
}
