/*
 * Starts virtual X displays and asks each one for its screen size over the socket of the name it
 * reported, so a display that belongs to another server would show by a wrong size or no answer.
 * ForeignListener occupies display numbers first, by socket file or by abstract name, and each
 * must then count as taken before VirtualDisplay chooses its own. Without Xvfb the tests are
 * skipped.
 */
#include "VirtualDisplay.h"
#include "XProbe.h"

#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening unix socket under one of the names of an X display, as a foreign server
// would hold it; the socket file, where there is one, goes with it.
class ForeignListener
{
public:
    ForeignListener(int display, bool abstract)
    {
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(display);
        // An abstract Linux address begins with a zero byte and leaves no file behind.
        address = abstract ? std::string(1, '\0') + name : name;
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        std::memcpy(local.sun_path, address.data(), address.size());
        // The length ends with the name, since in an abstract address trailing zero bytes would
        // count as part of it: for display 200 that is 20 bytes after the family, 19 for the file.
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
        listening =
            bind(fd, reinterpret_cast<const sockaddr*>(&local), length) == 0 && listen(fd, 1) == 0;
    }
    ~ForeignListener()
    {
        close(fd);
        // A file this listener failed to bind may belong to another server and stays.
        if (listening && address.front() != '\0') {
            unlink(address.c_str());
        }
    }
    bool isListening() const { return listening; }

private:
    std::string address;
    int fd = -1;
    bool listening = false;
};

} // namespace

class VirtualDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            QSKIP("Xvfb is not installed");
        }
    }

    void theDisplayThatAnswersIsTheOneStartedOfTheSizeAsked()
    {
        VirtualDisplay display("1366x768x24");
        QVERIFY(!display.name().isEmpty());
        QCOMPARE(firstScreenSize(display.name()), QSize(1366, 768));
    }

    void aDisplayHeldByAnotherServerUnderEitherNameIsPassedOver_data()
    {
        QTest::addColumn<bool>("abstract");
        QTest::newRow("abstract socket only") << true;
        QTest::newRow("socket file only") << false;
    }
    void aDisplayHeldByAnotherServerUnderEitherNameIsPassedOver()
    {
        QFETCH(bool, abstract);
        // Every number a display could be started on soon is held by the stranger.
        std::vector<std::unique_ptr<ForeignListener>> strangers;
        QStringList held;
        // Up to ten free numbers are taken, from 200 upwards; ones already in use are passed over.
        for (int n = 200; n < 1000 && strangers.size() < 10; ++n) {
            if (!VirtualDisplay::isFree(n)) {
                continue;
            }
            strangers.push_back(std::make_unique<ForeignListener>(n, abstract));
            QVERIFY(strangers.back()->isListening());
            QVERIFY(!VirtualDisplay::isFree(n));
            held << QStringLiteral(":%1").arg(n);
        }

        VirtualDisplay display("1280x720x24");
        QVERIFY(!display.name().isEmpty());
        QVERIFY2(!held.contains(display.name()), qPrintable(display.name()));
        QCOMPARE(firstScreenSize(display.name()), QSize(1280, 720));
    }
};

QTEST_GUILESS_MAIN(VirtualDisplayTest)
#include "VirtualDisplayTest.moc"
