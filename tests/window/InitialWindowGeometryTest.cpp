/*
 * Checks the window rectangle computed for a wanted size of 1332x1016 on several screens: centred
 * where there is room, shrunk to the free area less the frame where there is not.
 */
#include "window/InitialWindowGeometry.h"

#include <QTest>

// Test data columns need a registered metatype, and QFETCH reads the margins back through it.
Q_DECLARE_METATYPE(QMargins)

class InitialWindowGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void theWindowKeepsItsSizeWhereItFitsAndOtherwiseTakesTheFreeArea_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        const QMargins none;
        const QMargins windows(8, 31, 8, 8);
        // Centred: (1600 - 1332) / 2 = 134 and (1200 - 1016) / 2 = 92.
        QTest::newRow("1600x1200, room to spare")
            << QRect(0, 0, 1600, 1200) << none << QRect(134, 92, 1332, 1016);
        // The frame leaves 1040 - 31 - 8 = 1001 rows, fewer than 1016, so the height shrinks and y
        // starts below the title bar; x is 8 + (1904 - 1332) / 2 = 294.
        QTest::newRow("1920x1080 less a task bar, title bar kept on screen")
            << QRect(0, 0, 1920, 1040) << windows << QRect(294, 31, 1332, 1001);
        QTest::newRow("1366x768 laptop")
            << QRect(0, 0, 1366, 768) << none << QRect(17, 0, 1332, 768);
        QTest::newRow("1366x768 with a panel on top and a frame")
            << QRect(0, 27, 1366, 741) << windows << QRect(17, 58, 1332, 702);
        QTest::newRow("1280x720") << QRect(0, 0, 1280, 720) << none << QRect(0, 0, 1280, 720);
        QTest::newRow("second screen to the right")
            << QRect(1920, 0, 1280, 720) << none << QRect(1920, 0, 1280, 720);
    }
    void theWindowKeepsItsSizeWhereItFitsAndOtherwiseTakesTheFreeArea()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        QCOMPARE(initialWindowGeometry(QSize(1332, 1016), available, frame), expected);
    }
};

QTEST_APPLESS_MAIN(InitialWindowGeometryTest)
#include "InitialWindowGeometryTest.moc"
