#pragma once

#include <QAccessibleWidget>

class ConsoleLayout;
class QAccessibleInterface;
class QObject;
class QString;
class QTextBrowser;

// The console as a screen reader and a magnifier see it: a read-only text whose character
// boxes, line boundaries and hit tests come from the console's own layout, which keeps text
// layouts only for a few paragraphs and so cannot answer through Qt's own accessible text.
// The caret is the console's text cursor, which only reading mode shows and moves.
class ConsoleAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ConsoleAccessible(QTextBrowser* console);

    // For QAccessible::installFactory: the interface of every QTextConsole.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    // The widget's name and description, beside the text's own text().
    using QAccessibleWidget::text;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    struct Span
    {
        int start = 0;
        int end = 0;
    };

    QTextBrowser* console() const;
    ConsoleLayout* layout() const;
    QPoint viewportOffset() const;
    Span spanAt(int offset, QAccessible::TextBoundaryType boundaryType) const;
    Span boundarySpan(int offset, int boundaryType) const;
};
