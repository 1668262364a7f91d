#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class QThread;
class QWidget;

// Gives a window its icon once the picture is read on a thread of its own: a large picture
// decoded on the GUI thread would hold back the window's first showing by tens of
// milliseconds. A child of the window; it waits for the reading when the window goes first.
class LateWindowIcon : public QObject
{
    Q_OBJECT

public:
    LateWindowIcon(QWidget* window, const QString& picturePath);
    ~LateWindowIcon() override;

private:
    void giveIcon();

    QWidget* window;
    QImage picture;
    std::unique_ptr<QThread> reader;
};
