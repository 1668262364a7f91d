#pragma once

#include "console/EmbeddedResources.h"
#include "console/HtmlSlices.h"
#include "console/InsertedText.h"
#include "console/SgrCodes.h"
#include "console/SgrFormatCache.h"
#include "console/TextRunInserter.h"

#include <QCursor>
#include <QStringList>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

// Read-only game output: the user may scroll and zoom, but never place a cursor or select.
// Server text enters through appendAnsiText, which shows the colours of SGR sequences and
// nothing of other escape sequences.
class QTextConsole : public QTextBrowser
{
public:
    explicit QTextConsole(QWidget* parent = nullptr);
    ~QTextConsole() override;

    void appendAnsiText(const QString& text);

    // The client's own texts and the news: at the end of the document like server text,
    // whatever the player clicked, and without the renderer. Plain text takes the console's
    // format. HTML goes in on paragraphs of its own above the line at the end, which stays the
    // console's own, so nothing of the HTML leaks and no line is cut or joined by it.
    void appendPlainText(const QString& text);
    // Rich text of more than a few thousand characters is parsed in another thread and then
    // inserted in slices from the event loop; until the last is in, what other writers write
    // waits, so it comes after it as it would after rich text inserted at once.
    void appendHtml(const QString& html);
    bool insertingHtml() const { return htmlSlices != nullptr; }

    // Rich text comes from the network: it shows what it embeds, and nothing it names makes the
    // console open a file or an address.
    QVariant loadResource(int type, const QUrl& name) override;

    // New text has arrived: shows the end, unless the player has scrolled up to read back.
    // Once the view is at the bottom again, it follows new text again.
    void keepUpWithNewText();
    // Shows the end of the document and follows new text again.
    void showEnd();
    // The text cursor to the end of the document, without a selection.
    void moveCursorToEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Links are found by the console's layout from its paragraph index: the browser's own
    // search walks every paragraph above the mouse, which a long session makes slow.
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // A zoom step or a new width keeps the view where the player had it.
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The renderer's tests replay sequences one by one and compare the bright half.
    friend class RendererState;

    static constexpr int unknownFormat = -1;
    // Of inverse text (SGR 7): that it is, and its own colours while it shows them swapped.
    static constexpr int inverseProperty = QTextFormat::UserProperty;
    static constexpr int ownForegroundProperty = QTextFormat::UserProperty + 1;
    static constexpr int ownBackgroundProperty = QTextFormat::UserProperty + 2;

    // What the chunk knows of the paragraph at its end: whether a reset has been merged into
    // its format yet, and that format as an index of the format cache, when it is known.
    struct ResetState
    {
        bool merged = false;
        int paragraphFormat = unknownFormat;
    };

    int replaySgrEffect(QTextCursor& cursor, const SgrFormatCache::Effect& effect,
                        ResetState& reset);
    int learnSgrEffect(QTextCursor& cursor, int format, QStringView parameters, ResetState& reset);
    void assumeLeftToRightParagraphs(bool assumed);
    QTextCursor& cursorAtEnd();
    QString linkAt(const QPoint& viewportPoint) const;
    void hoverLink(const QString& link);
    void holdRepaintUntilNextFrame();
    void releaseHeldRepaint();
    // The format is one of the format cache's.
    void insertAtEnd(QTextCursor& cursor, QStringView text, int format);
    void insertNextHtmlSlice();
    QTextCursor cursorBeforeOpenLine();
    void applySgrCodes(QTextCursor& cursor, const QStringList& codes);
    void applySgrChange(QTextCursor& cursor, const SgrCodes::Change& change);
    void noteScrollPosition(int value);
    static bool isReadingKey(const QKeyEvent& event);

    // Where the view is: at the end, following new text, or at a place of one paragraph.
    struct ViewPlace
    {
        bool valid = false;
        bool atEnd = false;
        int paragraph = 0;
        // Of the paragraph's height, the part above the view's top.
        qreal within = 0;
    };
    ViewPlace placeOfView() const;
    template <typename Change> void keepingTheView(Change change);
    void restoreView();

    // Set by SGR 1, cleared by SGR 0 and 22: picks the bright half of the palette.
    bool brightColors = false;
    std::unique_ptr<SgrFormatCache> formatCache;
    TextRunInserter runInserter;
    // What the chunk being rendered inserts, for the layout to measure.
    InsertedText inserted;
    // All writing goes through this cursor, never the widget's, which a click can move.
    QTextCursor endCursor;
    // The format set by the last SGR sequence: server text and the client's own plain text
    // go on in it, whatever other writers such as the news left at the end of the document.
    int currentFormat = 0;

    // A flood is drawn at the display's pace, not once per chunk: text that comes within one
    // frame of a repaint that showed new text waits for the next frame.
    enum class FramePace
    {
        Idle,    // nothing new since the last repaint that showed text
        Written, // new text, the next repaint shows it and opens a frame
        Shown,   // within a frame, nothing new yet
        Held,    // within a frame, new text waits for its end with updates off
    };
    FramePace framePace = FramePace::Idle;
    // Text came during the whole last frame: a flood, drawn at a lower rate, since every
    // repaint lays out and draws the new lines of the view.
    bool flooding = false;
    QTimer frameTimer;
    bool leftToRightAssumed = false;
    bool rendering = false;
    bool followingNewText = true;
    // Kept while the layout measures the history again after a zoom step or a new width,
    // until the player scrolls.
    ViewPlace keptView;
    // The paragraph format of the console's own lines, which the line below rich text keeps.
    QTextBlockFormat ownParagraphFormat;
    std::unique_ptr<HtmlSlices> htmlSlices;
    // Where the slices of rich text go in.
    QTextCursor htmlCursor;
    enum class Writer
    {
        Ansi,
        Plain,
        Html
    };
    std::vector<std::pair<Writer, QString>> heldWrites;
    // The link under the mouse, and the one a press of the left button went down on.
    QString hoveredLink;
    QString pressedLink;
    QCursor cursorBeforeLink;
    EmbeddedResources embeddedResources;
};
