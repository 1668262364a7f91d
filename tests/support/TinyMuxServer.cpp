/*
 * Runs a TinyMUX server as a child of a /bin/sh watchdog for tests that need a real game. start()
 * takes a free port, fills the temporary folder with a configuration, a greeting and links to the
 * installed programs, launches the shell and polls the port until something answers. Whatever the
 * shell and the server print gathers in one buffer, which also yields the server's process ID. The
 * destructor needs that ID to signal the server itself, as the child QProcess knows is only the
 * shell.
 */
#include "TinyMuxServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#ifndef _WIN32
#include <csignal>
#include <sys/types.h>
#endif

namespace {

// Where Debian's package puts the server, its helper programs and its library.
const char binaryFolder[] = "/usr/lib/tinymux/game/bin";
constexpr int startTimeoutMs = 30000;
constexpr int stopTimeoutMs = 10000;

// Starts the server in the background, names its process ID, and stops it by that ID once
// its own standard input ends: when the fixture closes it, or when the test dies.
const char watchdogScript[] = R"sh(
"$@" &
server=$!
echo "server pid $server"
cat >/dev/null
kill "$server" 2>/dev/null
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    kill -0 "$server" 2>/dev/null || exit 0
    sleep 0.25
done
kill -9 "$server" 2>/dev/null
)sh";

// Only what a test game needs: the files in the game's folder, this port on loopback only.
const char configuration[] = R"(port %1
ip_address 127.0.0.1
mud_name Eldrakar-Test
input_database data/netmux.db
output_database data/netmux.db.new
crash_database data/netmux.db.CRASH
game_dir_file data/netmux.dir
game_pag_file data/netmux.pag
mail_database data/mail.db
comsys_database data/comsys.db
)";

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A short write counts as a failure, just as a file that cannot be opened does.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Port 0 lets the system choose; the probe closes on return, so the number can be bound again. 0
// means that none was found.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

TinyMuxServer::TinyMuxServer()
{
    watchdog.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&watchdog, &QProcess::readyRead, [this] {
        printed += watchdog.readAll();
        static const QRegularExpression pid(QStringLiteral("server pid (\\d+)"));
        // Searches everything printed so far, so a line that arrives in two pieces is still found
        // and a half-read number is replaced at the next read.
        const QRegularExpressionMatch match = pid.match(output());
        if (match.hasMatch()) {
            serverPid = match.captured(1).toLongLong();
        }
    });
}

TinyMuxServer::~TinyMuxServer()
{
    if (watchdog.state() == QProcess::NotRunning) {
        return;
    }
#ifndef _WIN32
    // The ID stays 0 until the shell has printed it, and kill() with 0 would signal the test's own
    // process group.
    if (serverPid > 0) {
        ::kill(static_cast<pid_t>(serverPid), SIGTERM);
    }
#endif
    // Ends the shell's cat; the shell then polls the server for up to 20 times 0.25 s, which fits
    // into the 10 s waited here.
    watchdog.closeWriteChannel();
    if (!watchdog.waitForFinished(stopTimeoutMs)) {
#ifndef _WIN32
        if (serverPid > 0) {
            ::kill(static_cast<pid_t>(serverPid), SIGKILL);
        }
#endif
        watchdog.kill();
        watchdog.waitForFinished(stopTimeoutMs);
    }
}

bool TinyMuxServer::isInstalled()
{
    return QFileInfo(QDir(QLatin1String(binaryFolder)).filePath(QStringLiteral("netmux")))
        .isExecutable();
}

// The server finds its helper programs in bin/ below the folder it runs in.
bool TinyMuxServer::makeGame(quint16 gamePort)
{
    const QDir game(dir.path());
    if (!dir.isValid() || !game.mkpath(QStringLiteral("data")) ||
        !game.mkpath(QStringLiteral("text")) || !game.mkpath(QStringLiteral("bin"))) {
        printed += "cannot make the game's folders\n";
        return false;
    }
    const QDir binaries{QLatin1String(binaryFolder)};
    for (const QString& name : binaries.entryList(QDir::Files)) {
        if (!QFile::link(binaries.filePath(name), game.filePath(QStringLiteral("bin/") + name))) {
            printed += "cannot link " + name.toLocal8Bit() + "\n";
            return false;
        }
    }
    return writeFile(game.filePath(QStringLiteral("netmux.conf")),
                     QString::fromLatin1(configuration).arg(gamePort).toLatin1()) &&
           writeFile(game.filePath(QStringLiteral("text/connect.txt")),
                     QByteArray(greeting) + "\r\n");
}

bool TinyMuxServer::start()
{
    if (!isInstalled()) {
        printed += "TinyMUX is not installed\n";
        return false;
    }
    const quint16 gamePort = freeLoopbackPort();
    if (gamePort == 0 || !makeGame(gamePort)) {
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QLatin1String(binaryFolder));
    watchdog.setProcessEnvironment(environment);
    watchdog.setWorkingDirectory(dir.path());
    // -s: a minimal database, made fresh; -e -: the log to standard error.
    watchdog.start(QStringLiteral("/bin/sh"),
                   {"-c", QLatin1String(watchdogScript), "sh", QStringLiteral("bin/netmux"), "-c",
                    "netmux.conf", "-p", "netmux.pid", "-e", "-", "-s"});
    // Set before the wait because takesConnections() reads it; a failed start puts it back to 0.
    listening = gamePort;
    const bool up = QTest::qWaitFor(
        [this] { return watchdog.state() == QProcess::NotRunning || takesConnections(); },
        startTimeoutMs);
    // The wait also ends when the shell is not running, so its success alone does not prove that a
    // server answers.
    if (!up || watchdog.state() == QProcess::NotRunning) {
        listening = 0;
        return false;
    }
    return true;
}

bool TinyMuxServer::takesConnections() const
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, listening);
    const bool connected = probe.waitForConnected(1000);
    probe.abort();
    return connected;
}
