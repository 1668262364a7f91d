#pragma once

#include <QStringList>
#include <QTextBrowser>

#include <memory>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QTextBlock;
class QTextCursor;
class SgrFormatCache;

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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int applySgrSequence(QTextCursor& cursor, int format, const QString& parameters,
                         QTextBlock& resetBlock);
    void assumeLeftToRightParagraphs(bool assumed);

    std::unique_ptr<SgrFormatCache> formatCache;
    bool leftToRightAssumed = false;
    bool rendering = false;
};
