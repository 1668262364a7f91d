// Feeds arbitrary bytes, whole and cut at two places, through the chunk reader and the escape
// sequence reader, as the console gets them; no widgets, no application object. However the
// bytes are cut, the reader must hand on the same text and sequences.
#include "console/EscapeSequenceReader.h"
#include "session/IncomingText.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Everything the reader hands on, in order.
class Record : public EscapeSequenceHandler
{
public:
    QString text;
    QStringList sequences;

    void print(QStringView part) override { text.append(part.data(), int(part.size())); }
    void execute(QStringView control) override { print(control); }
    void csiDispatch(QStringView parameters, QStringView intermediates, QChar final) override
    {
        add({u"csi", parameters, intermediates, QStringView(&final, 1)});
    }
    void escDispatch(QStringView intermediates, QChar final) override
    {
        add({u"esc", intermediates, QStringView(&final, 1)});
    }
    void oscDispatch(QStringView data) override { add({u"osc", data}); }
    void dcsDispatch(QStringView parameters, QStringView intermediates, QChar final,
                     QStringView data) override
    {
        add({u"dcs", parameters, intermediates, QStringView(&final, 1), data});
    }

private:
    // Where the sequence stands in the text, with its parts.
    void add(std::initializer_list<QStringView> parts)
    {
        QString entry = QString::number(text.size());
        for (const QStringView part : parts) {
            entry += QLatin1Char('|') + part.toString();
        }
        sequences << entry;
    }
};

Record readInChunks(const char* bytes, const QList<int>& cuts, int size)
{
    IncomingText incoming;
    Record record;
    int from = 0;
    for (const int cut : cuts + QList<int>{size}) {
        EscapeSequenceReader(record).read(incoming.take(bytes + from, cut - from));
        from = cut;
    }
    EscapeSequenceReader(record).read(incoming.flush());
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const char*>(data + 2);
    const int count = static_cast<int>(size - 2);
    // The first two bytes choose where the rest is cut.
    const int first = qMin<int>(data[0], count);
    const int second = qMin<int>(first + data[1], count);
    const Record whole = readInChunks(bytes, {}, count);
    const Record cut = readInChunks(bytes, {first, second}, count);
    if (whole.text != cut.text || whole.sequences != cut.sequences) {
        std::abort();
    }
    return 0;
}
