#include "WindowFixture.h"

#include "Bytes.h"
#include "TinyMuxServer.h"
#include "accessibility/SpeechEngine.h"
#include "accessibility/SpeechQueue.h"
#include "settings/SettingsFile.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QWheelEvent>

namespace {

// The sizes the client reported by NAWS, in order, as "columns x lines".
QStringList reportedSizes(const QByteArray& received)
{
    static const QByteArray start = bytes("%FF%FA%1F");
    QStringList sizes;
    for (int at = received.indexOf(start); at >= 0; at = received.indexOf(start, at + 1)) {
        QByteArray size;
        for (int i = at + start.size(); i + 1 < received.size() && size.size() < 4; ++i) {
            size.append(received.at(i));
            if (static_cast<quint8>(received.at(i)) == 255) {
                ++i; // a doubled IAC
            }
        }
        if (size.size() == 4) {
            const auto byte = [&](int i) { return int(static_cast<quint8>(size.at(i))); };
            sizes
                << QStringLiteral("%1x%2").arg(byte(0) << 8 | byte(1)).arg(byte(2) << 8 | byte(3));
        }
    }
    return sizes;
}

QString lastReportedSize(const QByteArray& received)
{
    const QStringList sizes = reportedSizes(received);
    return sizes.isEmpty() ? QString() : sizes.last();
}

// What the console's visible text area holds in characters of its font, measured here.
QString visibleSize(const QTextBrowser* console)
{
    const QFontMetricsF metrics(console->font());
    const QSize area = console->viewport()->size();
    const qreal width = area.width() - 2 * console->document()->documentMargin();
    return QStringLiteral("%1x%2")
        .arg(int(width / metrics.horizontalAdvance(QLatin1Char('M'))))
        .arg(int(area.height() / metrics.lineSpacing()));
}

void zoomWithTheWheel(QTextBrowser* console, int steps)
{
    const QPoint middle = console->viewport()->rect().center();
    QWheelEvent wheel(middle, console->viewport()->mapToGlobal(middle), QPoint(),
                      QPoint(0, 120 * steps), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(console->viewport(), &wheel);
}

// Vorlesen without the system's speech service.
class SilentEngine : public SpeechEngine
{
public:
    void say(const QString&) override {}
    void stop() override {}
};

void connectTo(WindowFixture& f, quint16 port)
{
    f.checkBox("cbTLS")->setChecked(false);
    f.address()->setText(QStringLiteral("127.0.0.1"));
    f.port()->setValue(port);
    QTest::mouseClick(f.connectButton(), Qt::LeftButton);
}

// TinyMUX answers at the pace of its own event loop, and slower under a sanitizer.
constexpr int muxTimeoutMs = 20000;

// Asks TinyMUX for the size it heard until it names the console's: the last change may still
// be on its way when the question goes out.
bool muxReportsTheConsoleSize(WindowFixture& f)
{
    const QString label = QStringLiteral("Groesse ");
    for (int question = 0; question < 10; ++question) {
        const int answers = f.consoleText().count(label);
        f.enterCommand("think " + label + "[width(me)]x[height(me)]");
        if (!QTest::qWaitFor([&] { return f.consoleText().count(label) > answers; },
                             muxTimeoutMs)) {
            return false;
        }
        const QString heard = f.consoleText().section(label, -1).section('\n', 0, 0);
        if (heard == visibleSize(f.console())) {
            return true;
        }
    }
    return false;
}

} // namespace

// What the main window tells a server about itself when the server asks: the console's size,
// its character set and, in the terminal type, whether the game is read aloud.
class TelnetOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        WindowFixture::freshWorkspace();
    }

    void theConsoleSizeInCharactersGoesToTheServerAndFollowsResizeAndZoom()
    {
        WindowFixture f;
        QVERIFY(f.connectToServer());
        f.server.send(bytes("%FF%FD%1F"));
        QVERIFY(f.server.waitForReceived(bytes("%FF%FB%1F%FF%FA%1F")));
        // The console's scroll bar may come and go with the first lines of text.
        QTRY_COMPARE(lastReportedSize(f.server.received()), visibleSize(f.console()));
        const QString first = visibleSize(f.console());
        QVERIFY2(first.section('x', 0, 0).toInt() > 20 && first.section('x', 1, 1).toInt() > 5,
                 qPrintable(first));

        // Smaller where the window has room to shrink, otherwise larger: a window system may
        // refuse to grow a window past its screen.
        const auto columns = [](const QString& size) { return size.section('x', 0, 0).toInt(); };
        const int step = f.window().width() - 200 >= f.window().minimumWidth() ? -200 : 200;
        f.window().resize(f.window().width() + step, f.window().height());
        QTRY_VERIFY(columns(visibleSize(f.console())) != columns(first));
        QTRY_COMPARE(lastReportedSize(f.server.received()), visibleSize(f.console()));
        const QString resized = visibleSize(f.console());
        QCOMPARE(columns(resized) > columns(first), step > 0);

        zoomWithTheWheel(f.console(), 3);
        const QString zoomed = visibleSize(f.console());
        QVERIFY2(columns(zoomed) < columns(resized), qPrintable(zoomed));
        QTRY_COMPARE(lastReportedSize(f.server.received()), zoomed);
    }

    // Debian's TinyMUX as the peer: it asks for the size, the character set and the terminal
    // type at once, and tells what it heard through its softcode functions.
    void aRealMushServerHearsTheSizeTheCharacterSetAndTheTerminalType()
    {
        if (!TinyMuxServer::isInstalled()) {
            QSKIP("Debian's tinymux is not installed (tools/install-deps installs it)");
        }
        TinyMuxServer mux;
        QVERIFY2(mux.start(), qPrintable(mux.output()));
        WindowFixture f;
        connectTo(f, mux.port());
        QTRY_VERIFY_WITH_TIMEOUT(f.consoleText().contains(TinyMuxServer::greeting), muxTimeoutMs);
        f.enterCommand("create Thorin geheim12");
        QTRY_VERIFY_WITH_TIMEOUT(f.consoleText().contains("Limbo"), muxTimeoutMs);

        QVERIFY2(muxReportsTheConsoleSize(f), qPrintable(f.consoleText().right(300)));
        const QString before = visibleSize(f.console());
        f.window().resize(f.window().width() + 160, f.window().height() + 80);
        QTRY_VERIFY(visibleSize(f.console()) != before);
        QVERIFY2(muxReportsTheConsoleSize(f), qPrintable(f.consoleText().right(300)));

        // TinyMUX asks once; "unicode": it took UTF-8.
        f.enterCommand("think Typ [terminfo(me)]");
        QTRY_VERIFY2_WITH_TIMEOUT(f.consoleText().contains("Typ BrandorTerminal telnet unicode\n"),
                                  qPrintable(f.consoleText().right(200)), muxTimeoutMs);
        f.enterCommand(QStringLiteral("say ÄÖÜß äöü"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            f.consoleText().contains(QStringLiteral("You say, \u201CÄÖÜß äöü\u201D\n")),
            qPrintable(f.consoleText().right(200)), muxTimeoutMs);
    }

    void theTerminalTypesTellWhetherTheGameIsReadAloud_data()
    {
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QByteArray>("capabilities");
        QTest::newRow("Vorlesen off") << "0" << bytes("%FF%FA%18%00MTTS 269%FF%F0");
        QTest::newRow("Vorlesen on") << "1" << bytes("%FF%FA%18%00MTTS 333%FF%F0");
    }
    void theTerminalTypesTellWhetherTheGameIsReadAloud()
    {
        QFETCH(QString, speech);
        QFETCH(QByteArray, capabilities);
        WindowFixture::writeSetting(SettingsKey::userGroup, SettingsKey::speech, speech);
        WindowFixture f;
        f.window()
            .findChild<SpeechQueue*>(QStringLiteral("speech"))
            ->setEngine(std::make_unique<SilentEngine>());
        QVERIFY(f.connectToServer());
        const QByteArray request = bytes("%FF%FA%18%01%FF%F0");
        f.server.send(bytes("%FF%FD%18") + request + request + request);
        QVERIFY(f.server.waitForReceived(capabilities));
        QCOMPARE(escaped(f.server.received()),
                 escaped(bytes("%FF%FB%18%FF%FA%18%00BrandorTerminal%FF%F0"
                               "%FF%FA%18%00XTERM-256COLOR%FF%F0") +
                         capabilities));
    }
};

QTEST_MAIN(TelnetOptionsTest)
#include "TelnetOptionsTest.moc"
