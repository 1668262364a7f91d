#pragma once

#include <QAccessibleWidget>

class QStatusBar;

// The status bar as a screen reader's status bar command reads it: Qt paints the bar's message
// and tells assistive technology nothing of it, so here the message is the bar's name while
// there is one; without one the bar keeps its own name.
class StatusBarAccessible : public QAccessibleWidget
{
public:
    explicit StatusBarAccessible(QStatusBar* bar);

    // For QAccessible::installFactory: the interface of every status bar.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    QString text(QAccessible::Text t) const override;
};
