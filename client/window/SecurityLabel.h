#pragma once

#include <QLabel>

class QStatusBar;

// How the session is secured, in a label of its own beside the status texts: a screen reader
// reads it with the status bar, and it stays while other texts come and go.
class SecurityLabel : public QLabel
{
    Q_OBJECT

public:
    // Placed in the bar for good; it starts as when no session is up.
    explicit SecurityLabel(QStatusBar* bar);

    // Empty when no session is up.
    void showSecurity(const QString& security);
};
