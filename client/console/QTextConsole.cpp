#include "console/QTextConsole.h"

#include "console/ConsoleLayout.h"
#include "console/EscapeSequenceReader.h"
#include "console/SgrCodes.h"
#include "console/SgrFormatCache.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace {

constexpr qreal fallbackRefreshRate = 60;
// During a flood the view is drawn 10 times a second: it still moves, faster than anyone reads,
// and each drawing lays out a whole view of new lines, which at 20 times a second cost a sixth
// of the time the text needs.
constexpr int floodFrameMs = 100;
constexpr qreal millisecondsPerSecond = 1000;
// Below Hebrew there is no right-to-left letter.
constexpr char16_t firstRightToLeftCodePoint = 0x0590;
// Rich text up to this long is imported at once, in well under 100 ms.
constexpr int htmlAtOnce = 16 * 1024;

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

// Where inserting the text starts a new paragraph, or -1.
int paragraphBreakIn(QStringView text)
{
    for (int i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator) {
            return i;
        }
    }
    return -1;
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
    : QTextBrowser(parent), formatCache(std::make_unique<SgrFormatCache>()), endCursor(document())
{
    currentFormat = formatCache->intern(QTextCharFormat());
    ownParagraphFormat = document()->firstBlock().blockFormat();
    // Nothing written to the console is ever undone; the undo stack would only grow.
    document()->setUndoRedoEnabled(false);
    // A link is told with anchorClicked; the browser opening or following it as well would open
    // each link twice or replace the console's text.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    document()->setDocumentLayout(new ConsoleLayout(document()));
    assumeLeftToRightParagraphs(true);
    // The view fills its own background once per paint; otherwise the window, the frame and
    // the view each fill it with the theme's colour before the text is drawn.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    frameTimer.setSingleShot(true);
    frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer, &QTimer::timeout, this, &QTextConsole::releaseHeldRepaint);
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
    // After the scroll bars have taken the new size; measuring in slices moves paragraphs
    // without changing it, too.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &QTextConsole::restoreView);
    connect(layout, &QAbstractTextDocumentLayout::update, this, &QTextConsole::restoreView);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { keptView = ViewPlace(); });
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

QTextCursor& QTextConsole::cursorAtEnd()
{
    holdRepaintUntilNextFrame();
    // Moved only when another writer went past it, and inside an edit block: a plain move
    // asks the layout for the lines of the whole last paragraph, which a long line makes slow.
    const int end = document()->characterCount() - 1;
    if (endCursor.position() != end) {
        endCursor.beginEditBlock();
        endCursor.setPosition(end);
        endCursor.endEditBlock();
    }
    return endCursor;
}

void QTextConsole::appendPlainText(const QString& text)
{
    if (htmlSlices) {
        heldWrites.emplace_back(Writer::Plain, text);
        return;
    }
    if (!text.isEmpty()) {
        insertAtEnd(cursorAtEnd(), text, currentFormat);
    }
}

void QTextConsole::appendHtml(const QString& html)
{
    if (htmlSlices) {
        heldWrites.emplace_back(Writer::Html, html);
        return;
    }
    if (html.size() > htmlAtOnce) {
        htmlSlices = std::make_unique<HtmlSlices>(html);
        connect(htmlSlices.get(), &HtmlSlices::parsed, this, &QTextConsole::insertNextHtmlSlice);
        return;
    }
    cursorBeforeOpenLine().insertHtml(html);
}

void QTextConsole::insertNextHtmlSlice()
{
    // Nothing else is written until the last slice is in.
    if (htmlCursor.isNull()) {
        htmlCursor = cursorBeforeOpenLine();
    }
    htmlCursor.insertFragment(htmlSlices->next());
    if (!htmlSlices->atEnd()) {
        QTimer::singleShot(0, this, &QTextConsole::insertNextHtmlSlice);
        return;
    }
    htmlCursor = QTextCursor();
    // The slices' own signal may have called this.
    htmlSlices.release()->deleteLater();
    // Held writes go in as they came, up to the next rich text that takes slices.
    std::size_t written = 0;
    while (written < heldWrites.size() && !htmlSlices) {
        auto [writer, text] = std::move(heldWrites[written++]);
        switch (writer) {
        case Writer::Ansi:
            appendAnsiText(text);
            break;
        case Writer::Plain:
            appendPlainText(text);
            break;
        case Writer::Html:
            appendHtml(text);
            break;
        }
    }
    heldWrites.erase(heldWrites.begin(), heldWrites.begin() + qint64(written));
    // Their writers asked to be followed when they wrote; the news alone scrolls nothing.
    if (written > 0) {
        keepUpWithNewText();
    }
}

// Rich text goes in above the line at the end, which is the console's own paragraph: a line
// the server left open, such as a prompt, stays in one piece below it and goes on there, and
// the next line of any writer starts on a line of its own, not in the news's last paragraph.
QTextCursor QTextConsole::cursorBeforeOpenLine()
{
    const QTextBlock open = cursorAtEnd().block();
    QTextCursor cursor(open);
    cursor.insertBlock(ownParagraphFormat, open.charFormat());
    cursor.movePosition(QTextCursor::PreviousBlock);
    return cursor;
}

// The paragraph at the end is always the console's own: rich text goes in above it.
void QTextConsole::insertAtEnd(QTextCursor& cursor, QStringView text, int format)
{
    runInserter.insert(cursor, text, format, formatCache->format(format));
}

// Shown at once: a sequence that a read cut waits in the chunk reader, not here. Text of
// other writers comes after the rich text being inserted.
void QTextConsole::appendAnsiText(const QString& text)
{
    if (htmlSlices) {
        heldWrites.emplace_back(Writer::Ansi, text);
        return;
    }
    if (text.isEmpty()) {
        return;
    }
    if (leftToRightAssumed && holdsRightToLeftLetter(text.constData(), text.size())) {
        assumeLeftToRightParagraphs(false);
    }
    rendering = true;
    int format = currentFormat;
    QTextCursor& cursor = cursorAtEnd();
    // One edit per chunk: the document is laid out once, not after every run of text.
    cursor.beginEditBlock();
    inserted.begin(cursor.position());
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
        const QTextCharFormat& runFormat = formatCache->format(pendingFormat);
        QStringView run;
        QString joined;
        if (pending.size() == 1) {
            // Borrowed characters: the document copies them, and the chunk outlives the edit.
            run = QStringView(characters + pending[0].first, pending[0].second - pending[0].first);
            inserted.add(run, pendingFormat, runFormat);
        } else {
            for (const auto& [from, to] : pending) {
                joined.append(characters + from, to - from);
            }
            run = joined;
            inserted.add(joined, pendingFormat, runFormat);
        }
        runInserter.queue(cursor, run, pendingFormat, runFormat);
        if (paragraphBreakIn(run) >= 0) {
            // A new paragraph takes the format of the text that opened it.
            reset = ResetState{false, pendingFormat};
        }
        pending.clear();
    };
    auto addRun = [&](int from, int to) {
        if (!pending.isEmpty() && pendingFormat == format && pending.back().second == from) {
            pending.back().second = to;
            return;
        }
        if (!pending.isEmpty() && pendingFormat != format) {
            flush();
        }
        pendingFormat = format;
        pending.append({from, to});
    };
    auto applySgr = [&](QStringView parameters) {
        // The first time a sequence is met, the codes work out what it does; later the
        // remembered effect is replayed.
        const SgrFormatCache::Effect* known = formatCache->find(format, brightColors, parameters);
        // What touches the paragraph's format must know which paragraph the text before it
        // ended in; the inserter settles that text before the document is touched.
        if (!known || known->resets) {
            flush();
        }
        format = known ? replaySgrEffect(cursor, *known, reset)
                       : learnSgrEffect(cursor, format, parameters, reset);
    };

    // Of all sequences only SGR shows, as colours; the rest are read and show nothing.
    class Renderer : public EscapeSequenceHandler
    {
    public:
        Renderer(const QChar* characters, decltype(addRun)& textRun, decltype(applySgr)& colours)
            : characters(characters), textRun(textRun), colours(colours)
        {
        }
        void print(QStringView text) override
        {
            const int from = int(text.data() - characters);
            textRun(from, from + int(text.size()));
        }
        void execute(QStringView control) override
        {
            if (isShownControl(control.front())) {
                print(control);
            }
        }
        void csiDispatch(QStringView parameters, QStringView intermediates, QChar final) override
        {
            const bool marked = !parameters.isEmpty() && parameters.front() >= QLatin1Char('<');
            if (final == QLatin1Char('m') && intermediates.isEmpty() && !marked) {
                // An empty parameter list is a reset; the remembered effects know it as 0.
                colours(parameters.isEmpty() ? QStringView(u"0") : parameters);
            }
        }
        void escDispatch(QStringView, QChar) override {}
        void oscDispatch(QStringView) override {}
        void dcsDispatch(QStringView, QStringView, QChar, QStringView) override {}

    private:
        const QChar* characters;
        decltype(addRun)& textRun;
        decltype(applySgr)& colours;
    };
    Renderer renderer(characters, addRun, applySgr);
    EscapeSequenceReader(renderer).read(text);
    flush();
    runInserter.settle(cursor);
    currentFormat = format;
    inserted.finish(document()->characterCount() - 1);
    auto* layout = qobject_cast<ConsoleLayout*>(document()->documentLayout());
    if (layout) {
        layout->expectInserted(&inserted);
    }
    cursor.endEditBlock();
    if (layout) {
        layout->expectInserted(nullptr);
    }
    inserted.clear();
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
        if (reset.paragraphFormat < 0) {
            runInserter.settle(cursor);
        }
        const int current = reset.paragraphFormat >= 0
                                ? reset.paragraphFormat
                                : formatCache->intern(cursor.block().charFormat());
        const int merged = formatCache->afterReset(current, resetFormat());
        if (merged != current) {
            runInserter.settle(cursor);
            cursor.mergeBlockCharFormat(resetFormat());
        }
        reset.paragraphFormat = merged;
    }
    return effect.format;
}

int QTextConsole::learnSgrEffect(QTextCursor& cursor, int format, QStringView parameters,
                                 ResetState& reset)
{
    runInserter.settle(cursor);
    const bool brightBefore = brightColors;
    const SgrCodes::Change change = SgrCodes::change(parameters, brightColors);
    cursor.setCharFormat(formatCache->format(format));
    applySgrChange(cursor, change);
    const SgrFormatCache::Effect effect{formatCache->intern(cursor.charFormat()), brightColors,
                                        change.resets};
    // Inverse text shows the theme's colours of the moment, which a new theme changes.
    if (!cursor.charFormat().boolProperty(inverseProperty)) {
        formatCache->insert(format, brightBefore, parameters, effect);
    }
    if (effect.resets) {
        reset.paragraphFormat = unknownFormat;
    }
    return effect.format;
}

void QTextConsole::applySgrCodes(QTextCursor& cursor, const QStringList& codes)
{
    applySgrChange(cursor, SgrCodes::change(codes.join(QLatin1Char(';')), brightColors));
}

namespace {

void setColour(QTextCharFormat& format, int property, const SgrCodes::Colour& colour)
{
    switch (colour.kind) {
    case SgrCodes::Colour::Kind::Given:
        format.setProperty(property, QBrush(QColor::fromRgb(colour.rgb)));
        break;
    case SgrCodes::Colour::Kind::Default:
        format.clearProperty(property);
        break;
    case SgrCodes::Colour::Kind::Kept:
        break;
    }
}

// Moves a colour property to another, or clears the other when there is none.
void moveColour(QTextCharFormat& format, int from, int to)
{
    if (format.hasProperty(from)) {
        format.setProperty(to, format.property(from));
    } else {
        format.clearProperty(to);
    }
    format.clearProperty(from);
}

} // namespace

// Inverse text shows its colours swapped, the theme's where it has none of its own; its own
// colours are kept beside them, for the codes that follow.
void QTextConsole::applySgrChange(QTextCursor& cursor, const SgrCodes::Change& change)
{
    QTextCharFormat format = cursor.charFormat();
    const bool wasInverse = format.boolProperty(inverseProperty);
    if (wasInverse) {
        format.clearProperty(inverseProperty);
        moveColour(format, ownForegroundProperty, QTextFormat::ForegroundBrush);
        moveColour(format, ownBackgroundProperty, QTextFormat::BackgroundBrush);
    }
    if (change.resets) {
        format = resetFormat();
        cursor.mergeBlockCharFormat(format);
    }
    brightColors = change.bright;
    switch (change.underline) {
    case SgrCodes::Toggle::On:
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        break;
    case SgrCodes::Toggle::Off:
        format.setUnderlineStyle(QTextCharFormat::NoUnderline);
        break;
    case SgrCodes::Toggle::Kept:
        break;
    }
    setColour(format, QTextFormat::ForegroundBrush, change.foreground);
    setColour(format, QTextFormat::BackgroundBrush, change.background);
    const bool inverse = change.inverse == SgrCodes::Toggle::On ||
                         (change.inverse == SgrCodes::Toggle::Kept && wasInverse && !change.resets);
    if (inverse) {
        const QBrush shownForeground =
            format.hasProperty(QTextFormat::BackgroundBrush)
                ? format.background()
                : viewport()->palette().brush(viewport()->backgroundRole());
        const QBrush shownBackground = format.hasProperty(QTextFormat::ForegroundBrush)
                                           ? format.foreground()
                                           : palette().brush(QPalette::Text);
        moveColour(format, QTextFormat::ForegroundBrush, ownForegroundProperty);
        moveColour(format, QTextFormat::BackgroundBrush, ownBackgroundProperty);
        format.setForeground(QBrush(shownForeground.color()));
        format.setBackground(QBrush(shownBackground.color()));
        format.setProperty(inverseProperty, true);
    }
    cursor.setCharFormat(format);
}

void QTextConsole::mousePressEvent(QMouseEvent* event)
{
    pressedLink = event->button() == Qt::LeftButton ? linkAt(event->pos()) : QString();
    event->ignore();
}

void QTextConsole::mouseMoveEvent(QMouseEvent* event)
{
    hoverLink(linkAt(event->pos()));
}

// A click on a link: pressed and released on the same one.
void QTextConsole::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QString link = linkAt(event->pos());
    const QString pressed = std::exchange(pressedLink, QString());
    if (!link.isEmpty() && link == pressed) {
        emit anchorClicked(QUrl(link));
    }
}

QString QTextConsole::linkAt(const QPoint& viewportPoint) const
{
    const auto* layout = qobject_cast<const ConsoleLayout*>(document()->documentLayout());
    const int dx = isRightToLeft()
                       ? horizontalScrollBar()->maximum() - horizontalScrollBar()->value()
                       : horizontalScrollBar()->value();
    return layout->linkAt(QPointF(viewportPoint + QPoint(dx, verticalScrollBar()->value())));
}

// As the browser shows a link under the mouse: the pointing hand, and the signal.
void QTextConsole::hoverLink(const QString& link)
{
    if (link == hoveredLink) {
        return;
    }
    if (hoveredLink.isEmpty()) {
        cursorBeforeLink = viewport()->cursor();
    }
    hoveredLink = link;
    viewport()->setCursor(link.isEmpty() ? cursorBeforeLink : QCursor(Qt::PointingHandCursor));
    emit highlighted(link.isEmpty() ? QUrl() : QUrl(link));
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

void QTextConsole::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), viewport()->palette().brush(viewport()->backgroundRole()));
    }
    QTextBrowser::paintEvent(event);
    switch (framePace) {
    case FramePace::Written: {
        framePace = FramePace::Shown;
        const QScreen* shown = screen();
        const qreal refreshRate =
            shown && shown->refreshRate() > 0 ? shown->refreshRate() : fallbackRefreshRate;
        const int displayFrameMs = std::max(1, qRound(millisecondsPerSecond / refreshRate));
        frameTimer.start(flooding ? std::max(displayFrameMs, floodFrameMs) : displayFrameMs);
        break;
    }
    case FramePace::Idle:
    case FramePace::Shown:
    case FramePace::Held:
        break;
    }
}

// Updates are switched off for the whole console, scroll bars included, until the frame is
// due; switching them on again repaints it once with everything that came meanwhile.
void QTextConsole::holdRepaintUntilNextFrame()
{
    switch (framePace) {
    case FramePace::Idle:
        framePace = FramePace::Written;
        break;
    case FramePace::Shown:
        framePace = FramePace::Held;
        setUpdatesEnabled(false);
        break;
    case FramePace::Written:
    case FramePace::Held:
        break;
    }
}

void QTextConsole::releaseHeldRepaint()
{
    switch (framePace) {
    case FramePace::Shown:
        framePace = FramePace::Idle;
        flooding = false;
        break;
    case FramePace::Held:
        // The repaint this causes opens the next frame.
        framePace = FramePace::Written;
        flooding = true;
        setUpdatesEnabled(true);
        break;
    case FramePace::Idle:
    case FramePace::Written:
        break;
    }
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
    // While the history is measured again, the view stays at the end from now on.
    keptView.atEnd = true;
}

void QTextConsole::moveCursorToEnd()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void QTextConsole::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        keepingTheView([&] { QTextBrowser::changeEvent(event); });
    } else {
        QTextBrowser::changeEvent(event);
    }
}

void QTextConsole::resizeEvent(QResizeEvent* event)
{
    keepingTheView([&] { QTextBrowser::resizeEvent(event); });
}

template <typename Change> void QTextConsole::keepingTheView(Change change)
{
    const ViewPlace place = keptView.valid ? keptView : placeOfView();
    keptView = ViewPlace();
    auto* own = qobject_cast<ConsoleLayout*>(document()->documentLayout());
    if (own && !place.atEnd) {
        // The widget's height: its viewport may grow with the change.
        own->setView(place.paragraph, height());
    }
    change();
    if (own) {
        own->setView(-1, 0);
    }
    keptView = place;
    restoreView();
}

QTextConsole::ViewPlace QTextConsole::placeOfView() const
{
    const QScrollBar* bar = verticalScrollBar();
    if (followingNewText && bar->value() >= bar->maximum()) {
        return {true, true};
    }
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const qreal top = bar->value();
    const QTextBlock block =
        document()->findBlock(std::max(0, layout->hitTest(QPointF(0, top), Qt::FuzzyHit)));
    const QRectF bounds = layout->blockBoundingRect(block);
    const qreal within = bounds.height() > 0 ? (top - bounds.top()) / bounds.height() : 0;
    return {true, false, block.blockNumber(), within};
}

void QTextConsole::restoreView()
{
    if (!keptView.valid) {
        return;
    }
    const ViewPlace place = keptView;
    QScrollBar* bar = verticalScrollBar();
    if (place.atEnd) {
        showEnd();
    } else {
        QAbstractTextDocumentLayout* layout = document()->documentLayout();
        const QRectF bounds =
            layout->blockBoundingRect(document()->findBlockByNumber(place.paragraph));
        bar->setValue(qRound(bounds.top() + place.within * bounds.height()));
    }
    const auto* own = qobject_cast<const ConsoleLayout*>(document()->documentLayout());
    keptView = own && !own->settled() ? place : ViewPlace();
}

bool QTextConsole::isReadingKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_End &&
           (event.modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}
