#pragma once

#include "console/EmbeddedResources.h"
#include "console/SgrFormatCache.h"

#include <QStringList>
#include <QTextBrowser>

#include <memory>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QTextCursor;

// Read-only game output: the user may scroll and zoom, but never place a cursor or select.
// Server text enters through appendAnsiText, which understands a small subset of SGR.
class QTextConsole : public QTextBrowser
{
public:
    explicit QTextConsole(QWidget* parent = nullptr);
    ~QTextConsole() override;

    void appendAnsiText(const QString& text);
    void applySgrCodes(QTextCursor& cursor, const QStringList& codes);

    // Set by SGR 1, cleared by SGR 0 and 22: picks the bright half of the palette.
    bool brightColors = false;

    // Rich text comes from the network: it shows what it embeds, and nothing it names makes the
    // console open a file or an address.
    QVariant loadResource(int type, const QUrl& name) override;

    // New text has arrived: shows the end, unless the player has scrolled up to read back.
    // Once the view is at the bottom again, it follows new text again.
    void keepUpWithNewText();
    // Shows the end of the document and follows new text again.
    void showEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static constexpr int unknownFormat = -1;

    // What the chunk knows of the paragraph at its end: whether a reset has been merged into
    // its format yet, and that format as an index of the format cache, when it is known.
    struct ResetState
    {
        bool merged = false;
        int paragraphFormat = unknownFormat;
    };

    int replaySgrEffect(QTextCursor& cursor, const SgrFormatCache::Effect& effect,
                        ResetState& reset);
    int learnSgrEffect(QTextCursor& cursor, int format, const QString& parameters,
                       ResetState& reset);
    void assumeLeftToRightParagraphs(bool assumed);
    void noteScrollPosition(int value);
    static bool isReadingKey(const QKeyEvent& event);

    std::unique_ptr<SgrFormatCache> formatCache;
    bool leftToRightAssumed = false;
    bool rendering = false;
    bool followingNewText = true;
    EmbeddedResources embeddedResources;
};
