#pragma once

#include <QObject>

class QTextBrowser;

// Tells assistive technology of new console text, with the text itself only while the console
// has the focus (reading mode). Qt's own notice copies every inserted chunk out of the
// document and sends it across the accessibility bus; in a flood that costs a share of the
// client's time, and screen readers read inserted text only in the focused object. Without
// the focus a notice that the console's content changed goes out instead.
class ConsoleTextEvents : public QObject
{
public:
    // Takes over from Qt's notice; where it cannot find that, Qt's stays and this does nothing.
    explicit ConsoleTextEvents(QTextBrowser* console);

private:
    void contentsChanged(int from, int charsRemoved, int charsAdded);

    QTextBrowser* console;
};
