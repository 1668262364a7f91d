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
// Attributes that hold one length or number.
constexpr std::array<const char*, 7> lengthAttributes = {
    "width", "height", "cellpadding", "cellspacing", "border", "size", "hspace"};
constexpr std::array<const char*, 2> spanAttributes = {"colspan", "rowspan"};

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
    if (html.at(i) != '<' || i + 1 >= html.size()) {
        return false;
    }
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

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether every number in the style text is at most maxLength. Colours (#123456) and
// addresses (url(...), such as embedded images) hold no lengths.
bool lengthsAreBounded(const QByteArray& style)
{
    const int size = style.size();
    int i = 0;
    while (i < size) {
        const char c = style.at(i);
        if (c == '#') {
            for (++i; i < size && isNameChar(style.at(i)); ++i) {
            }
        } else if (style.mid(i, 4) == "url(") {
            const int end = style.indexOf(')', i);
            i = end < 0 ? size : end + 1;
        } else if (isDigit(c) || (c == '.' && i + 1 < size && isDigit(style.at(i + 1)))) {
            const int start = i;
            while (i < size && (isDigit(style.at(i)) || style.at(i) == '.')) {
                ++i;
            }
            // An exponent, but not the "e" of a unit such as "em".
            if (i + 1 < size && (style.at(i) == 'e') &&
                (isDigit(style.at(i + 1)) || ((style.at(i + 1) == '+' || style.at(i + 1) == '-') &&
                                              i + 2 < size && isDigit(style.at(i + 2))))) {
                for (i += 2; i < size && isDigit(style.at(i)); ++i) {
                }
            }
            bool ok = false;
            const double value = style.mid(start, i - start).toDouble(&ok);
            if (!ok || value > NewsShape::maxLength) {
                return false;
            }
        } else {
            ++i;
        }
    }
    return true;
}

struct Attribute
{
    QByteArray name;
    QByteArray value;
};

// The attributes of the tag html[from, to), in lower case.
std::vector<Attribute> attributesOf(const QByteArray& html, int from, int to)
{
    std::vector<Attribute> attributes;
    int i = from;
    while (i < to) {
        while (i < to && (isSpace(html.at(i)) || html.at(i) == '/')) {
            ++i;
        }
        const int nameStart = i;
        while (i < to && !isSpace(html.at(i)) && html.at(i) != '=' && html.at(i) != '>' &&
               html.at(i) != '/') {
            ++i;
        }
        Attribute attribute{html.mid(nameStart, i - nameStart), {}};
        while (i < to && isSpace(html.at(i))) {
            ++i;
        }
        if (i < to && html.at(i) == '=') {
            for (++i; i < to && isSpace(html.at(i)); ++i) {
            }
            const char quote = i < to ? html.at(i) : 0;
            if (quote == '"' || quote == '\'') {
                const int end = html.indexOf(quote, i + 1);
                const int valueEnd = end < 0 || end > to ? to : end;
                attribute.value = html.mid(i + 1, valueEnd - i - 1);
                i = valueEnd + 1;
            } else {
                const int valueStart = i;
                while (i < to && !isSpace(html.at(i)) && html.at(i) != '>') {
                    ++i;
                }
                attribute.value = html.mid(valueStart, i - valueStart);
            }
        }
        if (attribute.name.isEmpty()) {
            ++i;
            continue;
        }
        attributes.push_back(std::move(attribute));
    }
    return attributes;
}

// Cells of the grid the tag takes, or -1 when one of its lengths or spans is out of bounds.
int checkedAttributes(const QByteArray& html, int from, int to)
{
    int columns = 1;
    int rows = 1;
    for (const Attribute& attribute : attributesOf(html, from, to)) {
        if (attribute.name == "style" || isOneOf(attribute.name, lengthAttributes)) {
            if (!lengthsAreBounded(attribute.value)) {
                return -1;
            }
        } else if (isOneOf(attribute.name, spanAttributes)) {
            const int span = attribute.value.trimmed().toInt();
            if (!lengthsAreBounded(attribute.value) || span > NewsShape::maxSpan) {
                return -1;
            }
            (attribute.name == "colspan" ? columns : rows) = std::max(span, 1);
        }
    }
    return columns * rows;
}

} // namespace

bool NewsShape::isShowable(const QByteArray& fragment)
{
    // Names of elements in any case; the letters of a word stay letters.
    const QByteArray html = fragment.toLower();
    std::vector<QByteArray> open;
    int word = 0;
    int cells = 0;
    int listItems = 0;
    int i = 0;
    const int size = html.size();
    while (i < size) {
        const char c = html.at(i);
        if (!startsMarkup(html, i)) {
            word = isSpace(c) ? 0 : word + (startsCharacter(c) ? 1 : 0);
            if (word > maxWordLength) {
                return false;
            }
            ++i;
            continue;
        }
        const int end = markupEnd(html, i);
        const bool closing = html.at(i + 1) == '/';
        const int nameStart = i + (closing ? 2 : 1);
        int nameEnd = nameStart;
        while (nameEnd < end && isNameChar(html.at(nameEnd))) {
            ++nameEnd;
        }
        const QByteArray name = html.mid(nameStart, nameEnd - nameStart);
        const bool selfClosing = end >= 2 && html.at(end - 2) == '/';
        const bool declaration = html.at(i + 1) == '!' || html.at(i + 1) == '?';
        const int grid = closing || declaration ? 1 : checkedAttributes(html, nameEnd, end);
        if (grid < 0) {
            return false;
        }
        if (closing) {
            // An end tag closes its element and all opened inside it; one without an open
            // element closes nothing.
            const auto match = std::find(open.rbegin(), open.rend(), name);
            if (match != open.rend()) {
                open.erase(std::next(match).base(), open.end());
            }
        } else if (!name.isEmpty() && !selfClosing && !isOneOf(name, flatElements)) {
            open.push_back(name);
            if (int(open.size()) > maxDepth) {
                return false;
            }
            if (name == "table" &&
                std::count(open.begin(), open.end(), QByteArray("table")) > maxTableDepth) {
                return false;
            }
        }
        if (!closing && (name == "td" || name == "th") && (cells += grid) > maxTableCells) {
            return false;
        }
        if (!closing && name == "li" && ++listItems > maxListItems) {
            return false;
        }
        if (!isOneOf(name, inlineElements)) {
            word = 0;
        }
        i = end;
        // Style sheets and scripts are no text that is laid out.
        if (!closing && isOneOf(name, rawTextElements)) {
            const int rawEnd = html.indexOf("</" + name, i);
            const int styleEnd = rawEnd < 0 ? size : rawEnd;
            if (name == "style" && !lengthsAreBounded(html.mid(i, styleEnd - i))) {
                return false;
            }
            i = styleEnd;
        }
    }
    return true;
}
