#pragma once

#include <QTest>

// Rows "dark" … "bernstein" with the columns mode, background and foreground: the theme
// colours as a test expects them, written out independently of the client's table.
inline void addThemeRows()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");
    QTest::newRow("dark") << 0 << "rgb(58, 58, 58)"
                          << "rgb(235, 235, 235)";
    QTest::newRow("light") << 1 << "rgb(235, 235, 235)"
                           << "rgb(0, 0, 0)";
    QTest::newRow("green") << 2 << "rgb(0, 0, 0)"
                           << "rgb(127, 255, 127)";
    QTest::newRow("bernstein") << 3 << "rgb(0, 0, 0)"
                               << "rgb(238, 160, 64)";
}
