#include "WindowFixture.h"

#include "VirtualDisplay.h"
#include "info/Info.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// The X screen of this run, "1366x768" unless VEXTO_TEST_SCREEN names another.
QSize screenSize()
{
    // A variable that is set but empty counts as set. It then yields no two sides, so the size is
    // invalid and no display is started.
    const QByteArray asked = qEnvironmentVariableIsSet("VEXTO_TEST_SCREEN")
                                 ? qgetenv("VEXTO_TEST_SCREEN")
                                 : QByteArray("1366x768");
    const QList<QByteArray> sides = asked.split('x');
    // "1280x720" gives 1280 by 720; without exactly two parts the result is an invalid size, which
    // main() tests for.
    return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
}

// The preferred 1332 x 1016 cut to each screen; there is no window manager, so no frame.
QSize expectedWindowSize(const QSize& screen)
{
    if (screen == QSize(1366, 768)) {
        return QSize(1332, 768);
    }
    if (screen == QSize(1280, 720)) {
        return QSize(1280, 720);
    }
    if (screen == QSize(1280, 649)) {
        return QSize(1280, 649);
    }
    return QSize();
}

// The Info dialog's 626 x 736 where the screen has room for it; on a lower one its logo gives
// up the missing height.
QSize expectedInfoSize(const QSize& screen)
{
    if (screen == QSize(1366, 768)) {
        return QSize(626, 736);
    }
    if (screen == QSize(1280, 720)) {
        return QSize(626, 720);
    }
    if (screen == QSize(1280, 649)) {
        return QSize(626, 649);
    }
    return QSize();
}

// The settings dialog's 632 x 701 where it fits; on a lower screen the free space between its
// fields gives up the missing height.
QSize expectedSettingsSize(const QSize& screen)
{
    if (screen == QSize(1280, 649)) {
        return QSize(632, 649);
    }
    return QSize(632, 701);
}

} // namespace

// The main window on a laptop-sized X screen (Xvfb, xcb platform, no window manager).
class SmallScreenTest : public QObject
{
    Q_OBJECT

public:
    explicit SmallScreenTest(bool onVirtualDisplay) : onVirtualDisplay(onVirtualDisplay) {}

private slots:
    void initTestCase()
    {
        if (!onVirtualDisplay) {
            QSKIP("no Xvfb of the screen size could be started");
        }
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        // Makes sure that Qt really runs on the screen that was asked for, since the expected
        // window size is chosen by it.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), screenSize());
    }
    // The commands "knopf1" to "knopf10" must be in the file before a test builds its window, and
    // after freshWorkspace(), which deletes that file.
    void init()
    {
        WindowFixture::freshWorkspace();
        for (int n = 1; n <= 10; ++n) {
            WindowFixture::writeSetting(SettingsKey::buttonsGroup, SettingsKey::buttonCmd(n),
                                        QStringLiteral("knopf%1").arg(n));
        }
    }

    void theWholeWindowLiesInsideTheScreen()
    {
        WindowFixture f;
        // Geometry is dependable only once the X server shows the window.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(f.window().frameGeometry()));
        QCOMPARE(f.window().frameGeometry().size(), expectedWindowSize(screenSize()));

        const char* const controls[] = {
            "menuBar", "txtConsole", "cbCmd",    "txtAddr", "sbPort", "cbTLS", "cbAutologin",
            "cbLog",   "btConnect",  "btnClose", "btn1",    "btn2",   "btn3",  "btn4",
            "btn5",    "btn6",       "btn7",     "btn8",    "btn9",   "btn10", "statusBar"};
        for (const char* name : controls) {
            const QWidget* control = f.child<QWidget>(name);
            // The null check comes first, so a wrong name fails with that name as the message
            // instead of a crash.
            QVERIFY2(control && control->isVisible(), name);
            const QRect onScreen(control->mapToGlobal(QPoint()), control->size());
            QVERIFY2(screen.contains(onScreen), name);
            // The status bar's hint is a pixel taller than the bar needs for its one line.
            if (qstrcmp(name, "statusBar") == 0) {
                continue;
            }
            // A control can lie inside the screen and still be squeezed, so it must also keep the
            // size its layout hint asks for.
            QVERIFY2(control->width() >= control->minimumSizeHint().width(), name);
            QVERIFY2(control->height() >= control->minimumSizeHint().height(), name);
        }
        const QTextBrowser* console = f.console();
        // Fitting everything in must not cost the console its room: with a line spacing of 17
        // pixels, for example, it needs at least 170.
        QVERIFY(console->viewport()->height() >= 10 * console->fontMetrics().lineSpacing());
    }

    // Opened from the menu, as the player does; the dialog is modal, so a timer looks at it
    // once it shows and closes it.
    void theDialogsAndTheirCloseButtonsLieInsideTheScreen_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QSize>("expected");
        const QSize screen = screenSize();
        QTest::newRow("Info") << QStringLiteral("actionInfo") << expectedInfoSize(screen);
        QTest::newRow("Einstellungen")
            << QStringLiteral("actionEinstellungen") << expectedSettingsSize(screen);
    }

    void theDialogsAndTheirCloseButtonsLieInsideTheScreen()
    {
        QFETCH(QString, action);
        QFETCH(QSize, expected);
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
        QRect dialog;
        QRect closeButton;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            if (shown && shown->windowHandle() && shown->windowHandle()->isExposed()) {
                dialog = shown->frameGeometry();
                const QWidget* button = shown->findChild<QWidget*>(QStringLiteral("btnClose"));
                closeButton = QRect(button->mapToGlobal(QPoint()), button->size());
                shown->close();
            }
        });
        look.start(50);
        f.child<QAction>(qPrintable(action))->trigger();
        look.stop();

        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(dialog), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(dialog.x())
                                                         .arg(dialog.y())
                                                         .arg(dialog.width())
                                                         .arg(dialog.height())));
        QCOMPARE(dialog.size(), expected);
        QVERIFY(screen.contains(closeButton));
    }

    // Alt+D opens the file menu where the style has no Alt navigation of its own, as here,
    // and Right the "?" menu beside it, whose "Info" has no shortcut.
    void theMenusAreReachedFromTheKeyboard()
    {
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
        // Without a window manager nothing else gives the window the keyboard.
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        auto* file = f.child<QMenu>("menuDatei");
        auto* help = f.child<QMenu>("menuHelp");
        // The menu bar takes its keys when it is first laid out, which its first painting
        // does; a player's key comes later than that, a test's may not.
        QVERIFY(!f.child<QMenuBar>("menuBar")->actionGeometry(file->menuAction()).isEmpty());
        QTest::keyClick(f.commandBox(), Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(file, Qt::Key_Right);
        QTRY_VERIFY(help->isVisible());
        QVERIFY(!file->isVisible());
        QTest::keyClick(help, Qt::Key_Escape);
        QTRY_VERIFY(!help->isVisible());
    }

    void everyFreeButtonSendsItsCommandWhenClicked()
    {
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
        QVERIFY(f.connectToServer());
        for (int n = 1; n <= 10; ++n) {
            const QByteArray name = "btn" + QByteArray::number(n);
            QTest::mouseClick(f.child<QAbstractButton>(name.constData()), Qt::LeftButton);
            // The line end is part of the match, so "knopf1" cannot be mistaken for the start of
            // "knopf10".
            QVERIFY(f.server.waitForReceived("knopf" + QByteArray::number(n) + "\r\n"));
        }
    }

private:
    bool onVirtualDisplay;
};

// Replaces Qt Test's usual main macro because the environment has to be set before QApplication is
// constructed, which is when Qt picks its platform and display.
int main(int argc, char* argv[])
{
    // Declared before the application so that it is destroyed after it; the X server must outlive
    // Qt's connection to it.
    std::unique_ptr<VirtualDisplay> display;
    const QSize size = screenSize();
    if (size.isValid() && !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        // Width, height and colour depth, for example "1366x768x24".
        const QByteArray geometry =
            QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + "x24";
        display = std::make_unique<VirtualDisplay>(geometry.constData());
    }
    // An empty name is taken to mean that the display did not start.
    const bool onVirtualDisplay = display && !display->name().isEmpty();
    if (onVirtualDisplay) {
        qputenv("DISPLAY", display->name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The widgets need no OpenGL; the GL driver would leave allocations behind at exit.
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    QApplication app(argc, argv);
    SmallScreenTest test(onVirtualDisplay);
    return QTest::qExec(&test, argc, argv);
}

#include "SmallScreenTest.moc"
