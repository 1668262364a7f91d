#pragma once

#include <QAccessibleWidget>

class QComboBox;
class QLineEdit;

// A line edit that masks what is typed, as assistive technology sees it: a password text whose
// text, value and selection are the mask characters the widget shows, never what was typed.
// Qt's own interface for a masked line edit hands the plain text to whoever asks.
class SecretTextAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface
{
public:
    explicit SecretTextAccessible(QLineEdit* edit);

    // For QAccessible::installFactory: the interface of every line edit that masks its text,
    // and of every editable combo box whose line edit does.
    static QAccessibleInterface* factory(const QString& className, QObject* object);
    static bool isMasked(const QLineEdit* edit);
    // After the edit's echo mode changed: its interface and that of the box around it are made
    // anew, by Qt's factory or this one, and a screen reader that followed the edit is told
    // where the focus is now.
    static void echoModeChanged(QLineEdit* edit);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* lineEdit() const;
    QString shown() const;
};

// An editable combo box whose line edit masks its text. Qt's interface for a combo box names
// it after the line edit's plain text; this one keeps its own name, and its value is masked.
// It offers the line edit as its child, but not the list, which a password does not need.
class SecretBoxAccessible : public QAccessibleWidget
{
public:
    explicit SecretBoxAccessible(QComboBox* box);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
};
