/*
 * Runs one player's connection through fixed stages: terminal type, name, password, game, leaving.
 * Received bytes pass through the telnet filter into pendingText, complete lines go to
 * handleLine(), and the answers return through send(). The stage decides what a line means. The
 * adventure is created when the password line arrives, so code for earlier stages must not touch
 * it.
 */
#include "DemoSession.h"

#include "AnsiColours.h"
#include "TelnetCodes.h"

#include <QTcpSocket>

using namespace TelnetCodes;

namespace {

const char namePrompt[] = "Name (neuer Spieler) ?";
const char passwordPrompt[] = "Password: ";
const char gamePrompt[] = "> ";

QString banner(const QByteArray& terminal)
{
    QString text = QStringLiteral("\n%1  ~~~  E L D R A K A R  ~~~%2\n"
                                  "  Eine kleine Übungswelt für den Vexto-Client.\n\n")
                       .arg(QLatin1String(AnsiColours::banner), QLatin1String(AnsiColours::reset));
    // Empty when the wait ran out before the client named its terminal; the sentence is then left
    // out.
    if (!terminal.isEmpty()) {
        text += QStringLiteral("Dein Terminal meldet sich als %1.\n")
                    .arg(QString::fromLatin1(terminal));
    }
    return text + QStringLiteral("Jeder Name und jedes Passwort sind hier willkommen.\n\n");
}

} // namespace

DemoSession::DemoSession(QTcpSocket* connected, QObject* parent)
    : QObject(parent), socket(connected)
{
    // The server's socket starts as a child of the server; reparenting it ties its lifetime to
    // this session.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &DemoSession::onReadyRead);
    // Deletion has to wait for the event loop: the signal comes from a child of this session, and
    // onReadyRead() may still be working through its lines.
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);

    terminalTimer.setSingleShot(true);
    terminalTimer.setInterval(terminalWaitMs);
    connect(&terminalTimer, &QTimer::timeout, this, &DemoSession::askForName);

    // Like a real game: ask for the terminal type first (IAC DO TTYPE, IAC SB TTYPE SEND IAC SE).
    const char askTerminal[] = {iac,          doOption,     terminalType, iac, sb,
                                terminalType, terminalSend, iac,          se};
    // The array has no closing null, so sizeof gives exactly the nine command bytes.
    socket->write(askTerminal, sizeof askTerminal);
    terminalTimer.start();
}

DemoSession::~DemoSession() = default;

void DemoSession::onReadyRead()
{
    pendingText += filter.feed(socket->readAll());
    // Checked before the line loop, so a name arriving in the same read as the terminal type is
    // taken as the name. Lines handled while the stage is still AwaitingTerminal are dropped.
    if (stage == Stage::AwaitingTerminal && filter.hasTerminalType()) {
        askForName();
    }

    int end;
    // A read can end in mid-line or hold several lines. "anna\r\nge" yields the line "anna" and
    // keeps "ge" for the next read.
    while ((end = pendingText.indexOf('\n')) >= 0) {
        QByteArray line = pendingText.left(end);
        pendingText.remove(0, end + 1);
        // The client ends lines with CR LF and sends a lone CR as CR NUL.
        line.replace('\r', QByteArray()).replace('\0', QByteArray());
        // Decoding waits for the whole line, so a UTF-8 character split between two reads is put
        // together first.
        handleLine(QString::fromUtf8(line));
    }
}

void DemoSession::askForName()
{
    // Both the timer and the terminal answer lead here; whichever comes second finds the stage
    // changed and does nothing.
    if (stage != Stage::AwaitingTerminal) {
        return;
    }
    terminalTimer.stop();
    stage = Stage::AskingName;
    send(banner(filter.terminalType()) + QLatin1String(namePrompt));
}

void DemoSession::handleLine(const QString& line)
{
    switch (stage) {
    case Stage::AwaitingTerminal:
    // Lines already received behind the quit command still come through the loop and are ignored.
    case Stage::Leaving:
        break;
    case Stage::AskingName: {
        const QString name = line.trimmed();
        if (name.isEmpty()) {
            send(QLatin1String(namePrompt));
            break;
        }
        // Raises just the first letter and keeps the rest as typed: "anna" becomes "Anna".
        characterName = name.left(1).toUpper() + name.mid(1);
        stage = Stage::AskingPassword;
        // The client stops echoing while the password is typed.
        const char echoOn[] = {iac, will, echo};
        // Telnet commands bypass send(), whose UTF-8 encoding would turn the command byte 255 into
        // two bytes.
        socket->write(echoOn, sizeof echoOn);
        send(QLatin1String(passwordPrompt));
        break;
    }
    case Stage::AskingPassword: {
        // The line is not looked at, so any password, even an empty one, leads into the game.
        const char echoOff[] = {iac, wont, echo};
        socket->write(echoOff, sizeof echoOff);
        stage = Stage::Playing;
        adventure = std::make_unique<Adventure>(characterName);
        send(QStringLiteral("\nWillkommen in Eldrakar, %1! Tippe %2hilfe%3 für eine Übersicht.\n\n")
                 .arg(characterName, QLatin1String(AnsiColours::hint),
                      QLatin1String(AnsiColours::reset)) +
             adventure->look());
        sendPrompt();
        break;
    }
    case Stage::Playing: {
        const Adventure::Reply reply = adventure->handle(line);
        send(reply.text);
        if (reply.leave) {
            stage = Stage::Leaving;
            // Qt still writes out buffered data before it closes, so the farewell reaches the
            // player.
            socket->disconnectFromHost();
        } else {
            sendPrompt();
        }
        break;
    }
    }
}

void DemoSession::sendPrompt()
{
    send(QLatin1String(gamePrompt));
}

// The client only takes line-end pairs as line breaks, so every line ends in CR LF.
void DemoSession::send(const QString& text)
{
    QByteArray wire = text.toUtf8();
    // Expects bare "\n" in the text; an existing "\r\n" would become "\r\r\n".
    wire.replace("\n", "\r\n");
    socket->write(wire);
}
