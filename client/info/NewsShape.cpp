#include "info/NewsShape.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Elements that hold nothing, or whose end the engine finds by itself.
constexpr std::array<const char*, 28> flatElements = {
    "area",  "base", "br",    "col",  "colgroup", "dd",  "dt",       "embed",  "hr",    "img",
    "input", "li",   "link",  "meta", "option",   "p",   "param",    "source", "tbody", "td",
    "tfoot", "th",   "thead", "tr",   "track",    "wbr", "basefont", "frame"};
// Elements inside a line: a word runs on through them.
constexpr std::array<const char*, 22> inlineElements = {
    "a", "abbr", "b",    "big",   "cite", "code",   "em",     "font", "i",   "kbd", "nobr",
    "q", "s",    "samp", "small", "span", "strike", "strong", "sub",  "sup", "tt",  "u"};

constexpr std::array<const char*, 2> rawTextElements = {"script", "style"};

template <std::size_t N>
bool isOneOf(const QByteArray& name, const std::array<const char*, N>& names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* candidate) { return name == candidate; });
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A byte that starts a character of UTF-8.
bool startsCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
}

// Whether the '<' at i opens a tag, a comment or a declaration rather than standing for itself.
bool startsMarkup(const QByteArray& html, int i)
{
    if (html.at(i) != '<' || i + 1 >= html.size())
        return false;
    const char next = html.at(i + 1);
    return (next >= 'a' && next <= 'z') || next == '/' || next == '!' || next == '?';
}

// End of the markup that starts at from with '<': the index after its '>', or the end.
int markupEnd(const QByteArray& html, int from)
{
    const char* terminator = html.mid(from, 4) == "<!--" ? "-->" : ">";
    const int end = html.indexOf(terminator, from + 1);
    return end < 0 ? html.size() : end + int(std::strlen(terminator));
}

} // namespace

bool NewsShape::isShowable(const QByteArray& fragment)
{
    // Names of elements in any case; the letters of a word stay letters.
    const QByteArray html = fragment.toLower();
    std::vector<QByteArray> open;
    int word = 0;
    int cells = 0;
    int i = 0;
    const int size = html.size();
    while (i < size) {
        const char c = html.at(i);
        if (!startsMarkup(html, i)) {
            word = isSpace(c) ? 0 : word + (startsCharacter(c) ? 1 : 0);
            if (word > maxWordLength)
                return false;
            ++i;
            continue;
        }
        const int end = markupEnd(html, i);
        const bool closing = html.at(i + 1) == '/';
        const int nameStart = i + (closing ? 2 : 1);
        int nameEnd = nameStart;
        while (nameEnd < end && isNameChar(html.at(nameEnd)))
            ++nameEnd;
        const QByteArray name = html.mid(nameStart, nameEnd - nameStart);
        const bool selfClosing = end >= 2 && html.at(end - 2) == '/';
        if (closing) {
            // An end tag closes its element and all opened inside it; one without an open
            // element closes nothing.
            const auto match = std::find(open.rbegin(), open.rend(), name);
            if (match != open.rend())
                open.erase(std::next(match).base(), open.end());
        } else if (!name.isEmpty() && !selfClosing && !isOneOf(name, flatElements)) {
            open.push_back(name);
            if (int(open.size()) > maxDepth)
                return false;
        }
        if (!closing && (name == "td" || name == "th") && ++cells > maxTableCells)
            return false;
        if (!isOneOf(name, inlineElements))
            word = 0;
        i = end;
        // Style sheets and scripts are no text that is laid out.
        if (!closing && isOneOf(name, rawTextElements)) {
            const int rawEnd = html.indexOf("</" + name, i);
            i = rawEnd < 0 ? size : rawEnd;
        }
    }
    return true;
}
