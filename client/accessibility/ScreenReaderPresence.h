#pragma once

#include <QObject>

// Whether a screen reader is running, as the desktop tells it: on Linux the accessibility bus's
// ScreenReaderEnabled, which screen readers such as Orca set while they run; on Windows the
// system's screen reader flag, which NVDA, JAWS and Narrator set. Qt's accessibility being
// active is not that: it is on wherever the desktop offers the bus.
class ScreenReaderPresence : public QObject
{
    Q_OBJECT

public:
    explicit ScreenReaderPresence(QObject* parent = nullptr);

    bool isListening() const;

private slots:
    void propertiesChanged(const QString& changedInterface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    void askTheBus();

    bool listening = false;
};
