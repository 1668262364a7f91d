#include "console/AdvanceTableCache.h"

#include "console/AdvanceTable.h"
#include "console/FormatRanges.h"

namespace {

// Fonts met in one document: the console's, its zoom steps, and a few from the news.
constexpr std::size_t tableLimit = 16;

} // namespace

AdvanceTableCache::AdvanceTableCache() = default;

// Defined here, where AdvanceTable is complete, as unique_ptr needs for deletion.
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
        // The lists point into the tables, so they must go too: with 16 tables held, a seventeenth
        // font empties everything.
        forgetFormats();
        tables.clear();
    }
    tables.push_back(std::make_unique<AdvanceTable>(font));
    return tables.back().get();
}

const AdvanceTable* AdvanceTableCache::forFormat(int index, const QTextCharFormat& format,
                                                 bool designMetrics)
{
    return remembered(documentFormats, index, format, nullptr, designMetrics);
}

const AdvanceTable* AdvanceTableCache::forRendererFormat(int key, const QTextCharFormat& format,
                                                         const QFont& documentFont,
                                                         bool designMetrics)
{
    return remembered(rendererFormats, key, format, &documentFont, designMetrics);
}

void AdvanceTableCache::forgetFormats()
{
    // The tables themselves stay: they depend on the font alone.
    documentFormats.clear();
    rendererFormats.clear();
}

// Every line asks again for the tables of the same few formats: the answer is remembered per
// format, until the document's default font changes. The document's own formats already hold
// its font; the renderer's get it as the document will give it to them.
const AdvanceTable* AdvanceTableCache::remembered(FormatTables& known, int number,
                                                  const QTextCharFormat& format,
                                                  const QFont* documentFont, bool designMetrics)
{
    if (number >= 0 && number < int(known.size()) && known[number].format == format) {
        return known[number].table;
    }
    const AdvanceTable* table = nullptr;
    if (format.objectType() == QTextFormat::NoObject &&
        !format.hasProperty(QTextFormat::TextVerticalAlignment)) {
        QFont font = FormatRanges::sizingFont(format);
        if (documentFont) {
            font = font.resolve(*documentFont);
        }
        table = forFont(font, designMetrics);
    }
    if (number >= 0) {
        if (number >= int(known.size())) {
            known.resize(number + 1);
        }
        known[number] = {format, table};
    }
    return table;
}
