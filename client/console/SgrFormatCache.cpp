#include "console/SgrFormatCache.h"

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
    const QHash<QString, Effect>& effects = entries.at(format).effects[bright];
    const auto it = effects.constFind(parameters);
    return it == effects.constEnd() ? nullptr : &it.value();
}

void SgrFormatCache::insert(int format, bool bright, const QString& parameters,
                            const Effect& effect)
{
    // The caller may pass a string that only borrows its characters; keep a copy of our own.
    entries[format].effects[bright].insert(QString(parameters.constData(), parameters.size()),
                                           effect);
}
