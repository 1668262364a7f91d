#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>

// Reading back: the player scrolls up while the server goes on talking, through the real
// window, real wheel and key events and a fake game server.
class ReadbackTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;

    QScrollBar* bar() const { return f->console()->verticalScrollBar(); }

    // One notch of the mouse wheel over the console; up is towards older text.
    void wheel(int notches)
    {
        QWidget* viewport = f->console()->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    // The server sends count lines starting with label and the window shows the last.
    bool serverTalks(const QString& label, int count)
    {
        QByteArray lines;
        for (int i = 0; i < count; ++i) {
            lines += QStringLiteral("%1 %2\r\n").arg(label).arg(i).toUtf8();
        }
        f->server.send(lines);
        const QString last = QStringLiteral("%1 %2\n").arg(label).arg(count - 1);
        return QTest::qWaitFor([&] { return f->consoleText().contains(last); });
    }

    // Connected, a console full of text, and the view scrolled up by the wheel.
    void startReadingBack()
    {
        QVERIFY(f->connectToServer());
        QVERIFY(serverTalks(QStringLiteral("Zeile"), 200));
        QVERIFY(bar()->maximum() > 0);
        QCOMPARE(bar()->value(), bar()->maximum());
        wheel(5);
        QVERIFY(bar()->value() < bar()->maximum());
    }

private slots:
    void initTestCase() { SKIP_UNLESS_NEWS_STAYS_LOCAL(); }
    void init()
    {
        WindowFixture::freshSettingsFile();
        f = std::make_unique<WindowFixture>();
        f->window().resize(900, 600);
        QVERIFY(QTest::qWaitForWindowActive(&f->window()));
    }
    void cleanup() { f.reset(); }

    void textArrivingWhileReadingBackLeavesTheViewWhereItIs()
    {
        startReadingBack();
        const int reading = bar()->value();
        const int maximum = bar()->maximum();
        QVERIFY(serverTalks(QStringLiteral("Kampf"), 100));
        QVERIFY(bar()->maximum() > maximum);
        QCOMPARE(bar()->value(), reading);

        // Status texts arrive the same way.
        f->server.closeClient();
        QVERIFY(QTest::qWaitFor([this] { return f->consoleText().endsWith("Getrennt\n"); }));
        QCOMPARE(bar()->value(), reading);
    }

    void backAtTheBottomTheConsoleFollowsAgain_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("wheel down to the bottom") << "wheel";
        QTest::newRow("scroll bar to the bottom") << "bar";
        QTest::newRow("End key in the console") << "end";
        QTest::newRow("own command") << "command";
        QTest::newRow("help text") << "help";
        QTest::newRow("version line") << "info";
    }

    void backAtTheBottomTheConsoleFollowsAgain()
    {
        QFETCH(QString, way);
        startReadingBack();
        QVERIFY(serverTalks(QStringLiteral("Kampf"), 50));
        QVERIFY(bar()->value() < bar()->maximum());

        if (way == "wheel") {
            for (int i = 0; i < 1000 && bar()->value() < bar()->maximum(); ++i) {
                wheel(-1);
            }
        } else if (way == "bar") {
            bar()->triggerAction(QAbstractSlider::SliderToMaximum);
        } else if (way == "end") {
            QTest::keyClick(f->console(), Qt::Key_End);
        } else if (way == "command") {
            f->enterCommand(QStringLiteral("schau"));
            QVERIFY(f->server.waitForReceived("schau\r\n"));
        } else if (way == "help") {
            QTest::keyClick(f->commandBox(), Qt::Key_F11);
        } else if (way == "info") {
            // The info dialog opens modally after the version line; close it once it shows.
            QTimer closer;
            connect(&closer, &QTimer::timeout, [] {
                if (QWidget* dialog = QApplication::activeModalWidget()) {
                    dialog->close();
                }
            });
            closer.start(20);
            f->child<QAction>("actionInfo")->trigger();
            QVERIFY(f->consoleText().contains("Eldrakar Vexto Version"));
        }
        QCOMPARE(bar()->value(), bar()->maximum());

        const int maximum = bar()->maximum();
        QVERIFY(serverTalks(QStringLiteral("Neu"), 50));
        QVERIFY(bar()->maximum() > maximum);
        QCOMPARE(bar()->value(), bar()->maximum());
    }

    // Keys pressed while typing a line: where the view ends up, measured in pages of the
    // console from where the player was reading, and what the line and the server see.
    void keysInTheCommandBoxReadBack_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QByteArray>("sent");
        const int end = 7; // "sag hal"
        const int keypad = Qt::KeypadModifier;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << "page up" << end << QByteArray();
        QTest::newRow("Shift+Page Up")
            << int(Qt::Key_PageUp) << int(Qt::ShiftModifier) << "page up" << end << QByteArray();
        QTest::newRow("Page Down")
            << int(Qt::Key_PageDown) << 0 << "page down" << end << QByteArray();
        QTest::newRow("Shift+Page Down") << int(Qt::Key_PageDown) << int(Qt::ShiftModifier)
                                         << "page down" << end << QByteArray();
        QTest::newRow("Ctrl+Home")
            << int(Qt::Key_Home) << int(Qt::ControlModifier) << "start" << end << QByteArray();
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << "bottom" << end
                                  << QByteArray();
        QTest::newRow("Home stays in the line")
            << int(Qt::Key_Home) << 0 << "unchanged" << 0 << QByteArray();
        QTest::newRow("Shift+Ctrl+End stays in the line")
            << int(Qt::Key_End) << int(Qt::ShiftModifier | Qt::ControlModifier) << "unchanged"
            << end << QByteArray();
        QTest::newRow("Ctrl+Page Up stays in the box")
            << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << "unchanged" << end
            << QByteArray();
        // NumLock off: keypad 9, 3, 7 and 1 arrive as these keys and remain keypad keys.
        QTest::newRow("keypad Page Up")
            << int(Qt::Key_PageUp) << keypad << "unchanged" << end << QByteArray();
        QTest::newRow("keypad Page Down")
            << int(Qt::Key_PageDown) << keypad << "unchanged" << end << QByteArray();
        QTest::newRow("Ctrl+keypad Home") << int(Qt::Key_Home) << int(keypad | Qt::ControlModifier)
                                          << "unchanged" << end << QByteArray();
        QTest::newRow("Ctrl+keypad End") << int(Qt::Key_End) << int(keypad | Qt::ControlModifier)
                                         << "unchanged" << end << QByteArray();
        // NumLock on: walking, which like every command of the player shows the end.
        QTest::newRow("keypad 9 walks")
            << int(Qt::Key_9) << keypad << "bottom" << end << QByteArray("nordosten\r\n");
    }

    void keysInTheCommandBoxReadBack()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, view);
        QFETCH(int, cursor);
        QFETCH(QByteArray, sent);
        QVERIFY(f->connectToServer());
        QVERIFY(serverTalks(QStringLiteral("Zeile"), 300));
        // A history the box could step through instead of scrolling.
        f->enterCommand(QStringLiteral("schau"));
        QVERIFY(f->server.waitForReceived("schau\r\n"));
        for (int i = 0; i < 20; ++i) {
            wheel(1);
        }
        const int reading = bar()->value();
        const int page = f->console()->viewport()->height();
        QVERIFY(reading > page && reading + page < bar()->maximum());
        QTest::keyClicks(f->commandBox(), "sag hal");
        QCOMPARE(QApplication::focusWidget(), f->commandBox());

        QTest::keyClick(f->commandBox(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        const bool following = view == "bottom";
        const int expected = view == "page up"     ? reading - page
                             : view == "page down" ? reading + page
                             : view == "start"     ? 0
                             : following           ? bar()->maximum()
                                                   : reading;
        QCOMPARE(bar()->value(), expected);
        QCOMPARE(f->commandBox()->currentText(), QString("sag hal"));
        QCOMPARE(f->commandBox()->lineEdit()->cursorPosition(), cursor);
        QCOMPARE(QApplication::focusWidget(), f->commandBox());

        // Away from the bottom the view stays while the server talks on; at it, it follows.
        const int maximum = bar()->maximum();
        QVERIFY(serverTalks(QStringLiteral("Neu"), 50));
        QVERIFY(bar()->maximum() > maximum);
        QCOMPARE(bar()->value(), following ? bar()->maximum() : expected);

        QTest::keyClick(f->commandBox(), Qt::Key_Return);
        const QByteArray all = "schau\r\n" + sent + "sag hal\r\n";
        QVERIFY(f->server.waitForReceived(all));
        QCOMPARE(f->server.received(), all);
    }

    void pagingDownToTheBottomFollowsAgain()
    {
        startReadingBack();
        for (int i = 0; i < 100 && bar()->value() < bar()->maximum(); ++i) {
            QTest::keyClick(f->commandBox(), Qt::Key_PageDown);
        }
        QCOMPARE(bar()->value(), bar()->maximum());
        QVERIFY(serverTalks(QStringLiteral("Neu"), 50));
        QCOMPARE(bar()->value(), bar()->maximum());
    }

    // Only End: the console still ignores every other key, and what it ignores reaches the
    // window, which reads back only with the keys it does for the command box.
    void otherKeysInTheConsoleDoNotScroll()
    {
        startReadingBack();
        const int reading = bar()->value();
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Down, Qt::Key_A}) {
            QTest::keyClick(f->console(), key);
        }
        QTest::keyClick(f->console(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(f->console(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(bar()->value(), reading);
        QVERIFY(serverTalks(QStringLiteral("Kampf"), 10));
        QCOMPARE(bar()->value(), reading);
    }
};

QTEST_MAIN(ReadbackTest)
#include "ReadbackTest.moc"
