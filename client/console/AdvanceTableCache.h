#pragma once

#include <QTextCharFormat>

#include <memory>
#include <vector>

class AdvanceTable;
class QFont;

// The advance tables of the fonts met in one document, and which of them each character
// format of the document measures with.
class AdvanceTableCache
{
public:
    AdvanceTableCache();
    ~AdvanceTableCache();

    // Null when text in the font is not measured by plain advances.
    const AdvanceTable* forFont(const QFont& font, bool designMetrics);
    // The table of the format with this index in the document; null for objects and text
    // raised or lowered, which are laid out.
    const AdvanceTable* forFormat(int index, const QTextCharFormat& format, bool designMetrics);
    // The same for a format as the renderer numbers it, before the document has it: the
    // document fills in what the format leaves unset from its own font.
    const AdvanceTable* forRendererFormat(int key, const QTextCharFormat& format,
                                          const QFont& documentFont, bool designMetrics);
    // The document's default font changed, and with it what its formats hold.
    void forgetFormats();

private:
    struct FormatTable
    {
        QTextCharFormat format;
        const AdvanceTable* table = nullptr;
    };
    // By the format's number.
    using FormatTables = std::vector<FormatTable>;
    const AdvanceTable* remembered(FormatTables& known, int number, const QTextCharFormat& format,
                                   const QFont* documentFont, bool designMetrics);

    std::vector<std::unique_ptr<AdvanceTable>> tables;
    FormatTables documentFormats;
    FormatTables rendererFormats;
};
