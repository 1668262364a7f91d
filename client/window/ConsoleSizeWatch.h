#pragma once

#include <QObject>
#include <QSize>

class QTextEdit;

// How many characters of the console's font fit into its visible text area, across and down;
// tells each change (a new window size, a zoom step). A child of the console.
class ConsoleSizeWatch : public QObject
{
    Q_OBJECT

public:
    explicit ConsoleSizeWatch(QTextEdit* console);

    QSize sizeInCharacters() const;

signals:
    void sizeChanged(int columns, int lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tellNewSize();

    QTextEdit* console;
    QWidget* viewport;
    QSize told;
    bool checkPending = false;
};
