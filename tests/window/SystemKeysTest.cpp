#include "WindowFixture.h"

#include "settings/SettingsFile.h"

#include <QComboBox>
#include <QTest>
#include <QTextBrowser>

#include <windows.h>

#include <vector>

Q_DECLARE_METATYPE(std::vector<WORD>)

// The keys the window runs and passes on, typed as Windows delivers them (SendInput into the
// real window): none may fall through to DefWindowProc, where F10 opens the window's menu mode
// and Shift+F10 a context menu, and the letters typed next would go there instead of the
// command box.
class SystemKeysTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;
    HWND window = nullptr;
    static inline WNDPROC qtProcedure = nullptr;
    // What Windows' default handling asked of the window. The menu mode is swallowed: its
    // loop would hold the test.
    static inline QStringList systemRequests;

    static LRESULT CALLBACK recordingProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam)
    {
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
            systemRequests << QStringLiteral("menu mode");
            return 0;
        }
        if (message == WM_CONTEXTMENU) {
            systemRequests << QStringLiteral("context menu");
        }
        return CallWindowProcW(qtProcedure, hwnd, message, wParam, lParam);
    }

    static INPUT keyInput(WORD vk, bool up)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        return input;
    }
    // Presses the keys in order and lets go of them backwards, as a player does.
    static bool press(const std::vector<WORD>& keys)
    {
        std::vector<INPUT> inputs;
        for (const WORD vk : keys) {
            inputs.push_back(keyInput(vk, false));
        }
        for (auto vk = keys.rbegin(); vk != keys.rend(); ++vk) {
            inputs.push_back(keyInput(*vk, true));
        }
        return SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
    }

private slots:
    void initTestCase() { SKIP_UNLESS_NEWS_STAYS_LOCAL(); }
    void init()
    {
        WindowFixture::freshSettingsFile();
        WindowFixture::writeSetting(SettingsKey::buttonsGroup, "button1cmd", "eins");
        WindowFixture::writeSetting(SettingsKey::buttonsGroup, "button10cmd", "zehn");
        f = std::make_unique<WindowFixture>();
        window = reinterpret_cast<HWND>(f->window().winId());
        SetForegroundWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(&f->window()));
        systemRequests.clear();
        qtProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recordingProcedure)));
        QVERIFY(qtProcedure);
        QVERIFY(f->connectToServer());
    }
    void cleanup()
    {
        if (qtProcedure) {
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(qtProcedure));
            qtProcedure = nullptr;
        }
        f.reset();
    }

    void keysTheWindowPassesOnLeaveTheNextLettersInTheCommandBox_data()
    {
        QTest::addColumn<bool>("fromConsole");
        QTest::addColumn<std::vector<WORD>>("keys");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("F10") << false << std::vector<WORD>{VK_F10} << QByteArray("zehn\r\n");
        QTest::newRow("Shift+F10")
            << false << std::vector<WORD>{VK_SHIFT, VK_F10} << QByteArray("zehn\r\n");
        QTest::newRow("Ctrl+F10") << false << std::vector<WORD>{VK_CONTROL, VK_F10}
                                  << QByteArray("zehn\r\n");
        QTest::newRow("Alt+F10") << false << std::vector<WORD>{VK_MENU, VK_F10}
                                 << QByteArray("zehn\r\n");
        QTest::newRow("Shift+F1") << false << std::vector<WORD>{VK_SHIFT, VK_F1}
                                  << QByteArray("eins\r\n");
        QTest::newRow("Up") << true << std::vector<WORD>{VK_UP} << QByteArray();
        QTest::newRow("Down") << true << std::vector<WORD>{VK_DOWN} << QByteArray();
    }
    void keysTheWindowPassesOnLeaveTheNextLettersInTheCommandBox()
    {
        QFETCH(bool, fromConsole);
        QFETCH(std::vector<WORD>, keys);
        QFETCH(QByteArray, sent);
        QWidget* start = fromConsole ? static_cast<QWidget*>(f->console()) : f->commandBox();
        start->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), start);

        QVERIFY(press(keys));
        if (!sent.isEmpty()) {
            QVERIFY(f->server.waitForReceived(sent));
            QCOMPARE(f->server.received(), sent);
        }
        QTRY_COMPARE(QApplication::focusWidget(), f->commandBox());
        // No letter of these is a mnemonic of Windows' system menu or of the line's context
        // menu, in English or German: in a menu they would be lost, not choose anything.
        QVERIFY(press({'J'}));
        QVERIFY(press({'O'}));
        QTRY_COMPARE(f->commandBox()->currentText(), QString("jo"));

        GUITHREADINFO thread = {};
        thread.cbSize = sizeof(thread);
        QVERIFY(GetGUIThreadInfo(GetCurrentThreadId(), &thread));
        QCOMPARE(thread.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE | GUI_POPUPMENUMODE),
                 DWORD(0));
        QCOMPARE(systemRequests, QStringList());
    }
};

QTEST_MAIN(SystemKeysTest)
#include "SystemKeysTest.moc"
