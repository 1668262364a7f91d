#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

// Gathers text chunks and hands them on as one piece once no chunk has come for a quiet period.
// The owner stops it with requestStop(), then wait(), then deletes it.
class DataCollector : public QThread
{
    Q_OBJECT

public:
    DataCollector();

    void requestStop();

signals:
    void sendDataCollection(QString data);

public slots:
    void dataChunk(QString chunk);

protected:
    void run() override;

private:
    std::atomic<bool> stopRequested{false};
    QString collected;
    QDeadlineTimer quietDeadline;
    QMutex collectedLock;
};
