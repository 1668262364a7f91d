/*
 * Drives the real main window through its widgets, found by object name, with mouse clicks and key
 * events as a user would cause them. The constructor shows the window and waits for the news, so
 * settings that the window should start with must be written before the fixture is built. The
 * static helpers work on the settings file and the logs folder below the current directory and
 * need no window. Results are read back from the console's text and the connect button's caption.
 */
#include "WindowFixture.h"

#include "SettingsFileFixture.h"
#include "info/NewsFeed.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsModel.h"
#include "window/Vexto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

WindowFixture::WindowFixture()
{
    QDir().mkpath(QDir::currentPath() + QStringLiteral("/logs"));
    mainWindow = std::make_unique<Vexto>();
    mainWindow->show();
    // The news answer lands in the console whenever it comes; let it come first.
    if (!QTest::qWaitFor([this] { return consoleText().contains(QLatin1String("News")); })) {
        // Only a warning: tests go on, but the late answer may then land among the console text
        // they compare.
        qWarning("the news request has not been answered");
    }
}

WindowFixture::~WindowFixture() = default;

bool WindowFixture::newsStaysLocal()
{
    const QHostAddress host(NewsFeed::address().host());
    return host.isLoopback();
}

void WindowFixture::freshSettingsFile()
{
    // Removed first, so that no value of an earlier test survives beside the defaults.
    QFile::remove(settingsFilePath());
    SettingsModel::fillInDefaults();
}

void WindowFixture::freshWorkspace()
{
    freshSettingsFile();
    QDir(QDir::currentPath() + QStringLiteral("/logs")).removeRecursively();
}

void WindowFixture::writeSetting(const char* group, const QString& key, const QString& value)
{
    std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
    settings->beginGroup(QLatin1String(group));
    settings->setValue(key, value);
    settings->endGroup();
}

QString WindowFixture::readSetting(const char* group, const QString& key)
{
    std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
    settings->beginGroup(QLatin1String(group));
    return settings->value(key).toString();
}

QLineEdit* WindowFixture::address() const
{
    return child<QLineEdit>("txtAddr");
}

QSpinBox* WindowFixture::port() const
{
    return child<QSpinBox>("sbPort");
}

QAbstractButton* WindowFixture::connectButton() const
{
    return child<QAbstractButton>("btConnect");
}

QComboBox* WindowFixture::commandBox() const
{
    return child<QComboBox>("cbCmd");
}

QTextBrowser* WindowFixture::console() const
{
    return child<QTextBrowser>("txtConsole");
}

QString WindowFixture::consoleText() const
{
    return console()->toPlainText();
}

void WindowFixture::storeCredentials(const QString& name, const QString& password)
{
    writeSetting(SettingsKey::userGroup, "autologin", "1");
    writeSetting(SettingsKey::userGroup, "login", name);
    // Encrypted first, since the stored value is the cipher text and not the password as typed.
    writeSetting(SettingsKey::userGroup, "pass", PasswordStore().encrypt(password));
}

void WindowFixture::connectWithTls(quint16 port, const QString& host)
{
    checkBox("cbTLS")->setChecked(true);
    address()->setText(host);
    this->port()->setValue(port);
    QTest::mouseClick(connectButton(), Qt::LeftButton);
}

bool WindowFixture::endsDisconnected(int timeoutMs) const
{
    // Compares the very end of the console, so any text printed after the disconnection makes this
    // false.
    return QTest::qWaitFor(
        [this] { return consoleText().endsWith(QLatin1String("\n<Vexto> Getrennt\n")); },
        timeoutMs);
}

bool WindowFixture::connectToServer()
{
    checkBox("cbTLS")->setChecked(false);
    address()->setText(QStringLiteral("127.0.0.1"));
    port()->setValue(server.port());
    QTest::mouseClick(connectButton(), Qt::LeftButton);
    // An accepted socket alone is not enough: the caption changes to "Trennen" only once the
    // window itself has noticed the connection.
    return server.waitForClient() &&
           QTest::qWaitFor([this] { return connectButton()->text() == QLatin1String("Trennen"); });
}

void WindowFixture::typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            // QTest's key table knows only ASCII; other letters come as text with their key.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        }
    }
}

void WindowFixture::enterCommand(const QString& line)
{
    typeText(commandBox(), line);
    QTest::keyClick(commandBox(), Qt::Key_Return);
}

QByteArray WindowFixture::soleSessionLog()
{
    const QString folder = QDir::currentPath() + QStringLiteral("/logs/");
    const QStringList logs = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files);
    // With several logs it would be unclear which session is meant, so tests call freshWorkspace()
    // beforehand.
    if (logs.size() != 1) {
        qWarning("expected one session log, found %d", int(logs.size()));
        return QByteArray();
    }
    QFile log(folder + logs.first());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}
