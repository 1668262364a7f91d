#include "console/QTextConsole.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Records what the console passes on: ignored events travel to the parent.
class Parent : public QWidget
{
public:
    int keyPresses = 0;
    int mousePresses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift) {
            ++keyPresses;
        }
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        ++mousePresses;
        event->accept();
    }
};

} // namespace

class TextConsoleTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clicksAndDragsNeitherMoveTheCursorNorSelect();
    void keysAreRefusedAndPassedToTheParent();
    void rightClickShowsNoContextMenu();
    void theWheelScrollsAndCtrlWheelZooms();
    void scrolledTextLooksAsInAPlainTextBrowser();

private:
    QPoint pointInText(int line) const;
    void sendWheel(Qt::KeyboardModifiers modifiers);

    Parent* parent = nullptr;
    QTextConsole* console = nullptr;
    int endPosition = 0;
};

void TextConsoleTest::init()
{
    parent = new Parent;
    console = new QTextConsole(parent);
    auto* layout = new QVBoxLayout(parent);
    layout->addWidget(console);
    parent->resize(400, 200);
    for (int i = 0; i < 40; ++i) {
        console->appendAnsiText(QStringLiteral("Zeile %1 mit einigen Wörtern darin\n").arg(i));
    }
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    endPosition = console->textCursor().position();
}

void TextConsoleTest::cleanup()
{
    delete parent;
    parent = nullptr;
    console = nullptr;
}

QPoint TextConsoleTest::pointInText(int line) const
{
    QTextCursor cursor(console->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    return console->cursorRect(cursor).center();
}

void TextConsoleTest::sendWheel(Qt::KeyboardModifiers modifiers)
{
    const QPointF at = console->viewport()->rect().center();
    QWheelEvent wheel(at, console->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(console->viewport(), &wheel);
}

void TextConsoleTest::clicksAndDragsNeitherMoveTheCursorNorSelect()
{
    QWidget* viewport = console->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, pointInText(1));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pointInText(2));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, pointInText(1));
    QTest::mouseMove(viewport, pointInText(3));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, pointInText(3));

    QCOMPARE(console->textCursor().position(), endPosition);
    QVERIFY(!console->textCursor().hasSelection());
    QVERIFY(parent->mousePresses > 0);
}

void TextConsoleTest::keysAreRefusedAndPassedToTheParent()
{
    QTest::keyClick(console, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(console, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(console, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(console, Qt::Key_X);

    QCOMPARE(console->textCursor().position(), endPosition);
    QVERIFY(!console->textCursor().hasSelection());
    QCOMPARE(parent->keyPresses, 4);
}

void TextConsoleTest::rightClickShowsNoContextMenu()
{
    // Should a menu open anyway, close it so the test fails instead of hanging.
    bool menuShown = false;
    QTimer::singleShot(200, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    const QPoint at = pointInText(1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, console->viewport()->mapToGlobal(at));
    QApplication::sendEvent(console->viewport(), &event);
    QTest::qWait(300);

    QVERIFY(!menuShown);
    QVERIFY(!event.isAccepted());
}

void TextConsoleTest::theWheelScrollsAndCtrlWheelZooms()
{
    QScrollBar* bar = console->verticalScrollBar();
    bar->setValue(0);
    sendWheel(Qt::NoModifier);
    QVERIFY(bar->value() > 0);

    const qreal pointSize = console->font().pointSizeF();
    sendWheel(Qt::ControlModifier);
    QVERIFY(console->font().pointSizeF() != pointSize);
}

QTEST_MAIN(TextConsoleTest)
#include "TextConsoleTest.moc"

// The console repaints instead of moving pixels when it scrolls; what reaches the screen must
// be what a plain text browser shows after the same scrolling.
void TextConsoleTest::scrolledTextLooksAsInAPlainTextBrowser()
{
    QTextBrowser plain;
    QTextConsole& console = *this->console;
    plain.setDocument(console.document()->clone(&plain));
    plain.resize(console.size());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    console.setParent(nullptr);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    const int steps[] = {0, 3, 40, 17, 1000};
    for (const int value : steps) {
        console.verticalScrollBar()->setValue(value);
        plain.verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
        QCOMPARE(console.verticalScrollBar()->value(), plain.verticalScrollBar()->value());
        const QImage shown = console.screen()->grabWindow(console.winId()).toImage();
        const QImage expected = plain.screen()->grabWindow(plain.winId()).toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, expected);
    }
    console.setParent(parent);
}
