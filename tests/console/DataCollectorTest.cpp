/*
 * Feeds text chunks to a DataCollector from the test thread and checks what comes back through its
 * sendDataCollection signal. The signal reaches a receiver living in the test thread, so nothing
 * arrives until that thread's event loop runs. One test times the first hand-over, the other stops
 * the collector before its start.
 */
#include "console/DataCollector.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QtTest>

class DataCollectorTest : public QObject
{
    Q_OBJECT

private slots:
    void twoChunksComeAsOneHandOverAfterTheQuietPeriodThenEmptyOnes();
    void aStopBeforeTheThreadRunsEmitsNothing();
};

void DataCollectorTest::twoChunksComeAsOneHandOverAfterTheQuietPeriodThenEmptyOnes()
{
    QStringList received;
    QElapsedTimer sinceLastChunk;
    qint64 firstHandOverAfterMs = -1;
    // Receives in this thread; its end drops hand-overs still queued for it.
    QObject receiver;
    DataCollector collector;
    // With receiver as the context, the lambda runs in the test thread, so the locals it captures
    // need no lock.
    connect(&collector, &DataCollector::sendDataCollection, &receiver, [&](const QString& data) {
        if (received.isEmpty()) {
            firstHandOverAfterMs = sinceLastChunk.elapsed();
        }
        received << data;
    });
    collector.start();
    collector.dataChunk(QStringLiteral("eins "));
    QTest::qWait(100);
    collector.dataChunk(QStringLiteral("zwei"));
    // Timed from the second chunk: the 100 ms before it must not count towards the quiet period.
    sinceLastChunk.start();

    QTRY_VERIFY(received.size() >= 4);
    collector.requestStop();
    QVERIFY(collector.wait(2000));

    QCOMPARE(received.first(), QStringLiteral("eins zwei"));
    // Coarse timers may fire up to 5 % early; the hand-over must still wait for the quiet period.
    QVERIFY2(firstHandOverAfterMs >= 230, qPrintable(QString::number(firstHandOverAfterMs)));
    for (int i = 1; i < received.size(); ++i) {
        QVERIFY(received.at(i).isEmpty());
    }
}

void DataCollectorTest::aStopBeforeTheThreadRunsEmitsNothing()
{
    int emissions = 0;
    QObject receiver;
    DataCollector collector;
    connect(&collector, &DataCollector::sendDataCollection, &receiver, [&] { ++emissions; });
    collector.dataChunk(QStringLiteral("nie gesendet"));
    collector.requestStop();
    // Longer than the quiet period, so the chunk is overdue when the thread starts.
    QTest::qWait(300);
    collector.start();
    QVERIFY(collector.wait(2000));
    QTest::qWait(50);
    QCOMPARE(emissions, 0);
}

QTEST_GUILESS_MAIN(DataCollectorTest)
#include "DataCollectorTest.moc"
