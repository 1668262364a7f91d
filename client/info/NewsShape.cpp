#include "info/NewsShape.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Elements that hold nothing, or whose end the engine finds by itself.
constexpr std::array<const char*, 28> flatElements = {
    "area",  "base", "br",    "col",  "colgroup", "dd",  "dt",       "embed",  "hr",    "img",
    "input", "li",   "link",  "meta", "option",   "p",   "param",    "source", "tbody", "td",
    "tfoot", "th",   "thead", "tr",   "track",    "wbr", "basefont", "frame"};
// Elements that break the line; a word runs on through every other one, <wbr> included, which
// the engine does not know.
constexpr std::array<const char*, 31> lineBreakingElements = {
    "address", "blockquote", "body",  "br", "caption", "center", "dd",    "div",  "dl", "dt", "h1",
    "h2",      "h3",         "h4",    "h5", "h6",      "head",   "hr",    "html", "li", "ol", "p",
    "pre",     "table",      "tbody", "td", "tfoot",   "th",     "thead", "tr",   "ul"};

constexpr std::array<const char*, 2> rawTextElements = {"script", "style"};
// Attributes that hold one length or number.
constexpr std::array<const char*, 4> lengthAttributes = {"width", "height", "size", "hspace"};
constexpr std::array<const char*, 3> spacingAttributes = {"cellpadding", "cellspacing", "border"};
constexpr std::array<const char*, 2> sideAttributes = {"width", "height"};
// Style properties with bounds of their own.
constexpr char fontSizeProperty[] = "font-size";
constexpr char paddingProperty[] = "padding";
constexpr std::array<const char*, 3> emUnits = {"em", "ex", "rem"};
constexpr int perCent = 100;
// The engine reads a reference only when its ';' comes within this many characters.
constexpr int longestReference = 9;
constexpr char replacementCharacter[] = "\xef\xbf\xbd";
constexpr char32_t lastCodePoint = 0x10ffff;

struct NamedReference
{
    const char* name;
    const char* text;
};
// The named references that stand for ASCII or white space; every other one the engine knows
// stands for a character beyond ASCII, no digit and no space, and the check reads it as one.
constexpr std::array<NamedReference, 6> namedReferences = {
    {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xc2\xa0"}}};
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

// Calls check with every number in the style text and the letters or '%' after it, until check
// says no. Colours (#123456) and addresses (url(...), such as embedded images) hold no numbers.
template <typename Check> bool numbersPass(const QByteArray& style, Check check)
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
            const int unitStart = i;
            while (i < size && ((style.at(i) >= 'a' && style.at(i) <= 'z') || style.at(i) == '%')) {
                ++i;
            }
            if (!ok || !check(value, style.mid(unitStart, i - unitStart))) {
                return false;
            }
        } else {
            ++i;
        }
    }
    return true;
}

bool numbersAtMost(const QByteArray& text, double bound)
{
    return numbersPass(text, [bound](double value, const QByteArray&) { return value <= bound; });
}

// Whether every number in the style text is at most maxLength.
bool lengthsAreBounded(const QByteArray& style)
{
    return numbersAtMost(style, NewsShape::maxLength);
}

// Whether the engine, reading the attribute as a number as it does (infinity included, and per
// cent), finds one no larger than bound either way.
bool attributeNumberAtMost(const QByteArray& value, double bound)
{
    QByteArray number = value.trimmed();
    if (number.endsWith('%')) {
        number.chop(1);
    }
    bool ok = false;
    const double read = QString::fromUtf8(number).toDouble(&ok);
    return numbersAtMost(value, bound) &&
           (!ok || (std::isfinite(read) && std::fabs(read) <= bound));
}

bool fontSizeIsBounded(const QByteArray& value)
{
    return numbersPass(value, [](double size, const QByteArray& unit) {
        if (isOneOf(unit, emUnits)) {
            return size <= NewsShape::maxFontEms;
        }
        if (unit == "%") {
            return size <= NewsShape::maxFontEms * perCent;
        }
        return size <= NewsShape::maxFontSize;
    });
}

// Whether the declarations of a style attribute or style sheet keep the bounds of their
// properties: font sizes, paddings, and the sides of an image. A style sheet may name images
// anywhere, so there every width and height is taken for one.
bool declarationsAreBounded(const QByteArray& style, bool image)
{
    const int size = style.size();
    for (int start = 0; start < size;) {
        int end = start;
        while (end < size && style.at(end) != ';' && style.at(end) != '{' && style.at(end) != '}') {
            ++end;
        }
        const QByteArray declaration = style.mid(start, end - start);
        start = end + 1;
        const int colon = declaration.indexOf(':');
        if (colon < 0) {
            continue;
        }
        const QByteArray name = declaration.left(colon).trimmed();
        const QByteArray value = declaration.mid(colon + 1);
        const bool bounded =
            name == fontSizeProperty           ? fontSizeIsBounded(value)
            : name.startsWith(paddingProperty) ? numbersAtMost(value, NewsShape::maxCellSpacing)
            : image && isOneOf(name, sideAttributes) ? numbersAtMost(value, NewsShape::maxImageSide)
                                                     : true;
        if (!bounded) {
            return false;
        }
    }
    return true;
}

// What one character reference stands for: an entity's name or number between '&' and ';'.
// Null when the engine does not read it as one.
QByteArray referencedText(const QByteArray& entity)
{
    if (entity.size() > 1 && entity.at(0) == '#') {
        const bool hex = entity.at(1) == 'x' || entity.at(1) == 'X';
        bool ok = false;
        const uint codePoint = entity.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok) {
            return {};
        }
        const bool valid =
            codePoint > 0 && codePoint <= lastCodePoint && !QChar::isSurrogate(codePoint);
        const char32_t character = codePoint;
        return valid ? QString::fromUcs4(&character, 1).toUtf8() : QByteArray(replacementCharacter);
    }
    const auto named = std::find_if(namedReferences.begin(), namedReferences.end(),
                                    [&](const NamedReference& r) { return entity == r.name; });
    return named != namedReferences.end() ? QByteArray(named->text)
                                          : QByteArray(replacementCharacter);
}

// The text with its character references read, as the engine reads them in attribute values
// and style sheets: a name or number that ends with ';' within a few characters, or with the
// text.
QByteArray withReferencesRead(const QByteArray& text)
{
    if (!text.contains('&')) {
        return text;
    }
    QByteArray read;
    read.reserve(text.size());
    const int size = text.size();
    int i = 0;
    while (i < size) {
        if (text.at(i) != '&') {
            read += text.at(i++);
            continue;
        }
        int end = i + 1;
        while (end < size && end - i <= longestReference && text.at(end) != ';' &&
               !isSpace(text.at(end))) {
            ++end;
        }
        const bool ended = end == size || (end - i <= longestReference && text.at(end) == ';');
        const QByteArray referenced =
            ended && end > i + 1 ? referencedText(text.mid(i + 1, end - i - 1)) : QByteArray();
        if (referenced.isNull()) {
            read += text.at(i++);
            continue;
        }
        read += referenced;
        i = end + 1;
    }
    return read;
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

// Whether the attribute's value keeps its bounds.
bool isBounded(const QByteArray& element, const QByteArray& attribute, const QByteArray& value)
{
    const bool image = element == "img";
    if (attribute == "style") {
        return lengthsAreBounded(value) && declarationsAreBounded(value, image);
    }
    if (isOneOf(attribute, spacingAttributes)) {
        return attributeNumberAtMost(value, NewsShape::maxCellSpacing);
    }
    if (isOneOf(attribute, lengthAttributes)) {
        const bool side = image && isOneOf(attribute, sideAttributes);
        return attributeNumberAtMost(value, side ? NewsShape::maxImageSide : NewsShape::maxLength);
    }
    if (isOneOf(attribute, spanAttributes)) {
        return lengthsAreBounded(value) && value.trimmed().toInt() <= NewsShape::maxSpan;
    }
    return true;
}

// Cells of the grid the tag takes, or -1 when one of its lengths or spans is out of bounds.
int checkedAttributes(const QByteArray& element, const QByteArray& html, int from, int to)
{
    int columns = 1;
    int rows = 1;
    for (const Attribute& attribute : attributesOf(html, from, to)) {
        const QByteArray value = withReferencesRead(attribute.value);
        if (!isBounded(element, attribute.name, value)) {
            return -1;
        }
        if (isOneOf(attribute.name, spanAttributes)) {
            (attribute.name == "colspan" ? columns : rows) = std::max(value.trimmed().toInt(), 1);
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
        const int grid = closing || declaration ? 1 : checkedAttributes(name, html, nameEnd, end);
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
        if (isOneOf(name, lineBreakingElements)) {
            word = 0;
        }
        i = end;
        // Style sheets and scripts are no text that is laid out.
        if (!closing && isOneOf(name, rawTextElements)) {
            const int rawEnd = html.indexOf("</" + name, i);
            const int styleEnd = rawEnd < 0 ? size : rawEnd;
            const QByteArray sheet = withReferencesRead(html.mid(i, styleEnd - i));
            if (name == "style" &&
                !(lengthsAreBounded(sheet) && declarationsAreBounded(sheet, true))) {
                return false;
            }
            i = styleEnd;
        }
    }
    return true;
}
