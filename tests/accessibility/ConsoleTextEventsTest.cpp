#include "accessibility/ConsoleTextEvents.h"
#include "console/QTextConsole.h"

#include <QAccessible>
#include <QTest>

#include <vector>

namespace {

struct Heard
{
    QAccessible::Event type;
    int position;
    QString text;
};
std::vector<Heard> heard;

void record(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TextInserted) {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        heard.push_back({event->type(), inserted->changePosition(), inserted->textInserted()});
    } else if (event->type() == QAccessible::TextUpdated) {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        heard.push_back({event->type(), updated->changePosition(), updated->textInserted()});
    } else if (event->type() == QAccessible::VisibleDataChanged) {
        heard.push_back({event->type(), -1, QString()});
    }
}

} // namespace

// What assistive technology is told of new console text: with the text only while the console
// has the focus, and never twice.
class ConsoleTextEventsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTextConsole> console;

private slots:
    void init()
    {
        // The bridge comes up once it has reached the bus, from the event loop.
        QAccessible::queryAccessibleInterface(qApp);
        if (!QTest::qWaitFor([] { return QAccessible::isActive(); })) {
            QSKIP("no accessibility bridge: run on a display with the accessibility bus");
        }
        QAccessible::installUpdateHandler(record);
        console = std::make_unique<QTextConsole>();
        new ConsoleTextEvents(console.get());
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console.get()));
        heard.clear();
    }
    void cleanup()
    {
        console.reset();
        QAccessible::installUpdateHandler(nullptr);
    }

    void withoutTheFocusOnlyAChangeIsTold()
    {
        console->appendAnsiText(QStringLiteral("\x1b[31mEin Ork\x1b[0m greift an.\n"));
        QCOMPARE(int(heard.size()), 1);
        QCOMPARE(heard[0].type, QAccessible::VisibleDataChanged);
    }

    void withTheFocusTheNewTextIsToldOnce()
    {
        console->appendAnsiText(QStringLiteral("Vorher.\n"));
        console->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(console.get()));
        console->setFocus();
        QTRY_VERIFY(console->hasFocus());
        heard.clear();
        console->appendAnsiText(QStringLiteral("\x1b[31mEin Ork\x1b[0m greift an.\n"));
        // The renderer also sets the new paragraph's format, so the notice is an update.
        QCOMPARE(int(heard.size()), 1);
        QCOMPARE(heard[0].type, QAccessible::TextUpdated);
        QCOMPARE(heard[0].text.mid(8 - heard[0].position),
                 QStringLiteral("Ein Ork greift an.\u2029"));
    }
};

QTEST_MAIN(ConsoleTextEventsTest)
#include "ConsoleTextEventsTest.moc"
