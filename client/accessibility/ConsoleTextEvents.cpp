/*
 * Replaces Qt's accessibility notice for document changes with one that depends on the focus. The
 * constructor swaps the connection on the document's contentsChange signal, and from then on each
 * change arrives at contentsChanged. That sends nothing while accessibility is inactive, a bare
 * notice without the focus, and the text itself with it.
 */
#include "accessibility/ConsoleTextEvents.h"

#include <QAccessible>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

ConsoleTextEvents::ConsoleTextEvents(QTextBrowser* console) : QObject(console), console(console)
{
    QTextDocument* document = console->document();
    // The string-based disconnect returns false when there was no such connection. Ours is made
    // only after it succeeds, so a change is never announced twice.
    for (QObject* child : console->children()) {
        // The text edit's private control sends Qt's notice for every change of the document.
        if (child->inherits("QWidgetTextControl") &&
            QObject::disconnect(document, SIGNAL(contentsChange(int, int, int)), child,
                                SLOT(_q_contentsChanged(int, int, int)))) {
            connect(document, &QTextDocument::contentsChange, this,
                    &ConsoleTextEvents::contentsChanged);
            return;
        }
    }
}

void ConsoleTextEvents::contentsChanged(int from, int charsRemoved, int charsAdded)
{
    if (!QAccessible::isActive()) {
        return;
    }
    if (!console->hasFocus()) {
        QAccessibleEvent changed(console, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&changed);
        return;
    }
    // As Qt tells it: the text that came, and as many blanks as characters went.
    const QTextDocument* document = console->document();
    QTextCursor added(console->document());
    added.beginEditBlock();
    added.setPosition(from);
    // A change can be reported as reaching past the last cursor position, characterCount() - 1,
    // which setPosition would refuse; the end is limited to it.
    added.setPosition(std::min(document->characterCount() - 1, from + charsAdded),
                      QTextCursor::KeepAnchor);
    added.endEditBlock();
    const QString newText = added.selectedText();
    // The removed text has already left the document, so only its length can be told.
    const QString oldText(charsRemoved, QLatin1Char(' '));
    if (charsRemoved == 0) {
        QAccessibleTextInsertEvent event(console, from, newText);
        QAccessible::updateAccessibility(&event);
    } else if (charsAdded == 0) {
        QAccessibleTextRemoveEvent event(console, from, oldText);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(console, from, oldText, newText);
        QAccessible::updateAccessibility(&event);
    }
}
