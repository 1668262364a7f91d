/*
 * Speaks just enough of the X protocol to read a screen size: it sends the 12-byte set-up request,
 * reads the 8-byte reply header, then the rest, whose length the header gives, and picks the size
 * out by offset. Failure, refusal and short replies all give an empty size.
 */
#include "XProbe.h"

#include <QLocalSocket>
#include <QtEndian>

namespace {

constexpr int patienceMs = 5000;
constexpr int setupHeaderSize = 8;
constexpr int fixedSetupSize = 32;
constexpr int formatSize = 8;
constexpr int screenSizeOffset = 20;

QByteArray readExactly(QLocalSocket& socket, int count)
{
    QByteArray data;
    while (data.size() < count) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(patienceMs)) {
            return {};
        }
        data += socket.read(count - data.size());
    }
    return data;
}

quint16 word(const QByteArray& data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

} // namespace

QSize firstScreenSize(const QString& display)
{
    QLocalSocket socket;
    socket.connectToServer(QStringLiteral("/tmp/.X11-unix/X") + display.mid(1));
    if (!socket.waitForConnected(patienceMs)) {
        return {};
    }
    // Little-endian, protocol 11.0, no authorisation.
    socket.write(QByteArray("l\0\x0b\0\0\0\0\0\0\0\0\0", 12));
    const QByteArray header = readExactly(socket, setupHeaderSize);
    if (header.size() != setupHeaderSize || header.at(0) != 1) {
        return {};
    }
    // The header counts the rest in units of four bytes.
    const QByteArray setup = readExactly(socket, word(header, 6) * 4);
    if (setup.size() < fixedSetupSize) {
        return {};
    }
    const int vendorLength = word(setup, 16);
    const int formats = static_cast<unsigned char>(setup.at(21));
    // The vendor name is padded to a multiple of four: 21 bytes take 24, so with 7 formats the
    // screen starts at 32 + 24 + 56 = 112.
    const int screen = fixedSetupSize + (vendorLength + 3) / 4 * 4 + formats * formatSize;
    if (setup.size() < screen + screenSizeOffset + 4) {
        return {};
    }
    return QSize(word(setup, screen + screenSizeOffset),
                 word(setup, screen + screenSizeOffset + 2));
}
