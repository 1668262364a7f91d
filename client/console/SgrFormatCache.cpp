#include "console/SgrFormatCache.h"

namespace {

constexpr quint64 keyBase = 12;
constexpr int longestKeyedParameters = 17; // 12^17 still fits into 64 bits

} // namespace

quint64 SgrFormatCache::parametersKey(const QString& parameters)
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

int SgrFormatCache::intern(const QTextCharFormat& format)
{
    if (lastInterned >= 0 && entries.at(lastInterned).format == format) {
        return lastInterned;
    }
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).format == format) {
            return lastInterned = i;
        }
    }
    entries.append(Slot{format, {}});
    return lastInterned = entries.size() - 1;
}

const SgrFormatCache::Effect* SgrFormatCache::find(int format, bool bright,
                                                   const QString& parameters) const
{
    const quint64 key = parametersKey(parameters);
    if (key == 0) {
        return nullptr;
    }
    const QHash<quint64, Effect>& effects = entries.at(format).effects[bright];
    const auto it = effects.constFind(key);
    return it == effects.constEnd() ? nullptr : &it.value();
}

void SgrFormatCache::insert(int format, bool bright, const QString& parameters,
                            const Effect& effect)
{
    const quint64 key = parametersKey(parameters);
    if (key != 0) {
        entries[format].effects[bright].insert(key, effect);
    }
}
