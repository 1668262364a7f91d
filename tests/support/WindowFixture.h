#pragma once

#include "FakeGameServer.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QCheckBox>
#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTextBrowser;
#include "window/Vexto.h"

// Skips the test when the window's news request would leave this machine.
#define SKIP_UNLESS_NEWS_STAYS_LOCAL()                                                             \
    if (!WindowFixture::newsStaysLocal())                                                          \
    QSKIP("the news request would leave this machine: run it with ctest or "                       \
          "VEXTO_NEWS_HOST=127.0.0.1:1")

// A real main window on a fresh settings file, and a fake game server to connect it to.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();

    // The news request of the window must stay on this machine.
    static bool newsStaysLocal();
    // A fresh settings file with every default, as at a first start.
    static void freshSettingsFile();
    // A fresh settings file and no session logs.
    static void freshWorkspace();
    static void writeSetting(const char* group, const QString& key, const QString& value);
    static QString readSetting(const char* group, const QString& key);
    // What the one session log below logs/ holds; empty, with a warning, unless there is exactly
    // one.
    static QByteArray soleSessionLog();
    // Autologin on, with this character name and password stored as the settings dialog stores
    // them.
    static void storeCredentials(const QString& name, const QString& password);

    Vexto& window() { return *mainWindow; }
    template <class T> T* child(const char* name) const;

    QLineEdit* address() const;
    QSpinBox* port() const;
    QCheckBox* checkBox(const char* name) const { return child<QCheckBox>(name); }
    QAbstractButton* connectButton() const;
    QComboBox* commandBox() const;
    QTextBrowser* console() const;
    QString consoleText() const;

    // Connects to the fake server and waits until the window shows the connection.
    bool connectToServer();
    // Connects with "TLS" checked to another server than the fake one.
    void connectWithTls(quint16 port, const QString& host = QStringLiteral("127.0.0.1"));
    // Whether the console ends with the disconnection within the time.
    bool endsDisconnected(int timeoutMs = 10000) const;
    // Types text with real key events, umlauts included.
    static void typeText(QWidget* widget, const QString& text);
    // Types a line into the command box and presses Return.
    void enterCommand(const QString& line);

    FakeGameServer server;

private:
    std::unique_ptr<Vexto> mainWindow;
};

template <class T> T* WindowFixture::child(const char* name) const
{
    return mainWindow->findChild<T*>(QString::fromLatin1(name));
}
