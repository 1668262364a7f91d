/*
 * Runs the text through EscapeSequenceReader with a handler that appends printed parts and shown
 * controls to a string and ignores every dispatched sequence.
 */
#include "console/ShownText.h"

#include "console/EscapeSequenceReader.h"

#include <algorithm>

namespace {

class ShownText : public EscapeSequenceHandler
{
public:
    QString text;

    void print(QStringView part) override { text.append(part.data(), int(part.size())); }
    void execute(QStringView control) override
    {
        if (isShownControl(control.front())) {
            print(control);
        }
    }
    void csiDispatch(QStringView, QStringView, QChar) override {}
    void escDispatch(QStringView, QChar) override {}
    void oscDispatch(QStringView) override {}
    void dcsDispatch(QStringView, QStringView, QChar, QStringView) override {}
};

} // namespace

QString withoutEscapeSequences(const QString& text)
{
    // An escape (0x1b) lies below the space (0x20), so text passing this test skips the reader and
    // comes back sharing its data.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= u' ' || EscapeSequenceHandler::isShownControl(c);
    });
    if (plain) {
        return text;
    }
    ShownText shown;
    EscapeSequenceReader(shown).read(text);
    return shown.text;
}
