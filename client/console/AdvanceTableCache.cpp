#include "console/AdvanceTableCache.h"

#include "console/AdvanceTable.h"
#include "console/FormatRanges.h"

namespace {

// Fonts met in one document: the console's, its zoom steps, and a few from the news.
constexpr std::size_t tableLimit = 16;

} // namespace

AdvanceTableCache::AdvanceTableCache() = default;

AdvanceTableCache::~AdvanceTableCache() = default;

const AdvanceTable* AdvanceTableCache::forFont(const QFont& font, bool designMetrics)
{
    if (!AdvanceTable::suits(font, designMetrics)) {
        return nullptr;
    }
    for (const std::unique_ptr<AdvanceTable>& table : tables) {
        if (table->font() == font) {
            return table.get();
        }
    }
    if (tables.size() >= tableLimit) {
        formatTables.clear();
        tables.clear();
    }
    tables.push_back(std::make_unique<AdvanceTable>(font));
    return tables.back().get();
}

// Every line asks again for the tables of the same few formats: the answer is remembered per
// format of the document, until its default font changes.
const AdvanceTable* AdvanceTableCache::forFormat(int index, const QTextCharFormat& format,
                                                 bool designMetrics)
{
    if (index >= 0 && index < int(formatTables.size()) && formatTables[index].format == format) {
        return formatTables[index].table;
    }
    const AdvanceTable* table = nullptr;
    if (format.objectType() == QTextFormat::NoObject &&
        !format.hasProperty(QTextFormat::TextVerticalAlignment)) {
        table = forFont(FormatRanges::sizingFont(format), designMetrics);
    }
    if (index >= 0) {
        if (index >= int(formatTables.size())) {
            formatTables.resize(index + 1);
        }
        formatTables[index] = {format, table};
    }
    return table;
}
