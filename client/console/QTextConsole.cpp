#include "console/QTextConsole.h"

#include "console/ConsoleLayout.h"
#include "console/SgrFormatCache.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>

namespace {

const QChar escapeChar(0x1b);
const QChar parameterSeparator(';');
// Below Hebrew there is no right-to-left letter.
constexpr char16_t firstRightToLeftCodePoint = 0x0590;

struct PaletteEntry
{
    QRgb normal;
    QRgb bright;
};

const PaletteEntry palette[8] = {
    {qRgb(0x00, 0x00, 0x00), qRgb(0x55, 0x55, 0x55)},
    {qRgb(0xbb, 0x00, 0x00), qRgb(0xff, 0x55, 0x55)},
    {qRgb(0x00, 0xbb, 0x00), qRgb(0x55, 0xff, 0x55)},
    {qRgb(0xbb, 0xbb, 0x00), qRgb(0xff, 0xff, 0x55)},
    {qRgb(0x00, 0x00, 0xbb), qRgb(0x55, 0x55, 0xff)},
    {qRgb(0xbb, 0x00, 0xbb), qRgb(0xff, 0x55, 0xff)},
    {qRgb(0x00, 0xbb, 0xbb), qRgb(0x55, 0xff, 0xff)},
    {qRgb(0xbb, 0xbb, 0xbb), qRgb(0xff, 0xff, 0xff)},
};

QBrush paletteBrush(int index, bool bright)
{
    return QBrush(QColor(bright ? palette[index].bright : palette[index].normal));
}

const QTextCharFormat& resetFormat()
{
    static const QTextCharFormat format = [] {
        QTextCharFormat fresh;
        fresh.clearForeground();
        fresh.clearBackground();
        fresh.setFontWeight(QFont::Normal);
        fresh.setUnderlineStyle(QTextCharFormat::NoUnderline);
        return fresh;
    }();
    return format;
}

bool containsReset(const QStringList& codes)
{
    for (const QString& code : codes) {
        bool ok = false;
        if (code.toInt(&ok) == 0 && ok) {
            return true;
        }
    }
    return false;
}

// End of the SGR sequence ESC '[' [0-9;]+ 'm' starting at `escape`: the index of its 'm',
// or -1 when no such sequence starts there.
int sgrSequenceEnd(const QString& text, int escape)
{
    const int size = text.size();
    int i = escape + 1;
    if (i >= size || text.at(i) != QLatin1Char('[')) {
        return -1;
    }
    const int parametersStart = ++i;
    while (i < size) {
        const char16_t c = text.at(i).unicode();
        if ((c >= u'0' && c <= u'9') || c == u';') {
            ++i;
        } else {
            return c == u'm' && i > parametersStart ? i : -1;
        }
    }
    return -1;
}

// Whether the text holds a letter that makes a paragraph right-to-left when it is the first
// strong one: Hebrew or Arabic class, also outside the basic plane.
bool holdsRightToLeftLetter(const QChar* characters, int size)
{
    for (int i = 0; i < size; ++i) {
        const char16_t c = characters[i].unicode();
        if (c < firstRightToLeftCodePoint) {
            continue;
        }
        char32_t codePoint = c;
        if (QChar::isHighSurrogate(c) && i + 1 < size && characters[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, characters[++i].unicode());
        }
        const QChar::Direction direction = QChar::direction(codePoint);
        if (direction == QChar::DirR || direction == QChar::DirAL) {
            return true;
        }
    }
    return false;
}

// Whether inserting the text starts a new paragraph.
bool holdsParagraphBreak(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator) {
            return true;
        }
    }
    return false;
}

bool blocksHoldRightToLeftLetter(const QTextDocument& document, int from, int length)
{
    for (QTextBlock block = document.findBlock(from);
         block.isValid() && block.position() <= from + length; block = block.next()) {
        const QString text = block.text();
        if (holdsRightToLeftLetter(text.constData(), text.size())) {
            return true;
        }
    }
    return false;
}

} // namespace

QTextConsole::QTextConsole(QWidget* parent)
    : QTextBrowser(parent), formatCache(std::make_unique<SgrFormatCache>())
{
    // Nothing written to the console is ever undone; the undo stack would only grow.
    document()->setUndoRedoEnabled(false);
    document()->setDocumentLayout(new ConsoleLayout(document()));
    assumeLeftToRightParagraphs(true);
    // The renderer looks at its own text; everything else written to the document is checked
    // here.
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        if (!rendering && leftToRightAssumed &&
            blocksHoldRightToLeftLetter(*document(), from, added)) {
            assumeLeftToRightParagraphs(false);
        }
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &QTextConsole::noteScrollPosition);
}

// A paragraph is right-to-left only when its first strong letter is. While the document holds
// no right-to-left letter at all, every paragraph is left-to-right, and saying so spares the
// layout a search through each paragraph it lays out. The first such letter ends the
// assumption for good.
void QTextConsole::assumeLeftToRightParagraphs(bool assumed)
{
    leftToRightAssumed = assumed;
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(assumed ? Qt::LeftToRight : Qt::LayoutDirectionAuto);
    document()->setDefaultTextOption(option);
}

QTextConsole::~QTextConsole() = default;

void QTextConsole::appendAnsiText(const QString& text)
{
    if (leftToRightAssumed && holdsRightToLeftLetter(text.constData(), text.size())) {
        assumeLeftToRightParagraphs(false);
    }
    rendering = true;
    QTextCursor cursor = textCursor();
    // One edit per chunk: the document is laid out once, not after every run of text.
    cursor.beginEditBlock();
    QTextCharFormat startFormat = cursor.charFormat();
    // Plain insertion never continues an object such as an image.
    startFormat.clearProperty(QTextFormat::ObjectType);
    int format = formatCache->intern(startFormat);
    ResetState reset;
    const QChar* characters = text.constData();

    // Runs between sequences that leave the format as it was go in as one insertion: every
    // insertion costs a search through the whole document.
    QVarLengthArray<std::pair<int, int>, 8> pending;
    int pendingFormat = format;
    auto flush = [&] {
        if (pending.isEmpty()) {
            return;
        }
        QString joined;
        if (pending.size() == 1) {
            // Borrowed characters: the document copies them.
            joined = QString::fromRawData(characters + pending[0].first,
                                          pending[0].second - pending[0].first);
        } else {
            for (const auto& [from, to] : pending) {
                joined.append(characters + from, to - from);
            }
        }
        cursor.insertText(joined, formatCache->format(pendingFormat));
        if (holdsParagraphBreak(joined)) {
            // A new paragraph takes the format of the text that opened it.
            reset = ResetState{false, pendingFormat};
        }
        pending.clear();
    };
    auto addRun = [&](int from, int to) {
        if (to > from) {
            if (!pending.isEmpty() && pendingFormat != format) {
                flush();
            }
            pendingFormat = format;
            pending.append({from, to});
        }
    };

    int readPos = 0;
    for (int escape = text.indexOf(escapeChar); escape >= 0;
         escape = text.indexOf(escapeChar, escape + 1)) {
        const int end = sgrSequenceEnd(text, escape);
        if (end < 0) {
            continue;
        }
        addRun(readPos, escape);
        const int parametersStart = escape + 2;
        const QString parameters =
            QString::fromRawData(characters + parametersStart, end - parametersStart);
        // The first time a sequence is met, applySgrCodes works out what it does; later the
        // remembered effect is replayed.
        const SgrFormatCache::Effect* known = formatCache->find(format, brightColors, parameters);
        // What touches the paragraph's format must see the text before it in place.
        if (!known || known->resets) {
            flush();
        }
        format = known ? replaySgrEffect(cursor, *known, reset)
                       : learnSgrEffect(cursor, format, parameters, reset);
        readPos = end + 1;
        escape = end;
    }
    addRun(readPos, text.size());
    flush();
    cursor.endEditBlock();
    rendering = false;
}

int QTextConsole::replaySgrEffect(QTextCursor& cursor, const SgrFormatCache::Effect& effect,
                                  ResetState& reset)
{
    brightColors = effect.bright;
    // A reset also merges into the paragraph's format; once per paragraph and chunk is
    // enough, and only when that changes anything.
    if (effect.resets && !reset.merged) {
        reset.merged = true;
        const QTextCharFormat current = reset.paragraphFormat >= 0
                                            ? formatCache->format(reset.paragraphFormat)
                                            : cursor.block().charFormat();
        QTextCharFormat merged = current;
        merged.merge(resetFormat());
        if (merged != current) {
            cursor.mergeBlockCharFormat(resetFormat());
            reset.paragraphFormat = formatCache->intern(merged);
        }
    }
    return effect.format;
}

int QTextConsole::learnSgrEffect(QTextCursor& cursor, int format, const QString& parameters,
                                 ResetState& reset)
{
    const bool brightBefore = brightColors;
    const QStringList codes = parameters.split(parameterSeparator);
    cursor.setCharFormat(formatCache->format(format));
    applySgrCodes(cursor, codes);
    const SgrFormatCache::Effect effect{formatCache->intern(cursor.charFormat()), brightColors,
                                        containsReset(codes)};
    formatCache->insert(format, brightBefore, parameters, effect);
    if (effect.resets) {
        reset.paragraphFormat = unknownFormat;
    }
    return effect.format;
}

void QTextConsole::applySgrCodes(QTextCursor& cursor, const QStringList& codes)
{
    QTextCharFormat format = cursor.charFormat();
    for (const QString& code : codes) {
        bool ok = false;
        const int value = code.toInt(&ok);
        if (!ok) {
            continue;
        }
        if (value == 0) {
            format = resetFormat();
            cursor.mergeBlockCharFormat(format);
            brightColors = false;
        } else if (value == 1) {
            brightColors = true;
        } else if (value == 4) {
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        } else if (value == 22) {
            brightColors = false;
        } else if (value == 24) {
            format.setUnderlineStyle(QTextCharFormat::NoUnderline);
        } else if (value >= 30 && value <= 37) {
            format.setForeground(paletteBrush(value - 30, brightColors));
        } else if (value >= 40 && value <= 47) {
            format.setBackground(paletteBrush(value - 40, brightColors));
        }
    }
    cursor.setCharFormat(format);
}

void QTextConsole::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void QTextConsole::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

void QTextConsole::keyPressEvent(QKeyEvent* event)
{
    if (isReadingKey(*event)) {
        showEnd();
        event->accept();
        return;
    }
    event->ignore();
}

void QTextConsole::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
}

// A flood scrolls once per chunk. Moving the whole view's pixels each time costs more than
// drawing the view once on the next frame; the view reads its offsets from the scroll bars.
void QTextConsole::scrollContentsBy(int, int)
{
    viewport()->update();
}

QVariant QTextConsole::loadResource(int type, const QUrl& name)
{
    return embeddedResources.load(type, name);
}

// Reading back

// Text that arrives moves the maximum, not the value: only the player's scrolling, or the
// console's own, changes whether the view is at the bottom.
void QTextConsole::noteScrollPosition(int value)
{
    followingNewText = value >= verticalScrollBar()->maximum();
}

void QTextConsole::keepUpWithNewText()
{
    if (followingNewText) {
        showEnd();
    }
}

void QTextConsole::showEnd()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    followingNewText = true;
}

bool QTextConsole::isReadingKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_End &&
           (event.modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}
