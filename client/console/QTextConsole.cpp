#include "console/QTextConsole.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextCursor>

namespace {

struct PaletteEntry
{
    QRgb normal;
    QRgb bright;
};

const PaletteEntry palette[8] = {
    {qRgb(0x00, 0x00, 0x00), qRgb(0x55, 0x55, 0x55)},
    {qRgb(0xbb, 0x00, 0x00), qRgb(0xff, 0x55, 0x55)},
    {qRgb(0x00, 0xbb, 0x00), qRgb(0x55, 0xff, 0x55)},
    {qRgb(0xbb, 0xbb, 0x00), qRgb(0xff, 0xff, 0x55)},
    {qRgb(0x00, 0x00, 0xbb), qRgb(0x55, 0x55, 0xff)},
    {qRgb(0xbb, 0x00, 0xbb), qRgb(0xff, 0x55, 0xff)},
    {qRgb(0x00, 0xbb, 0xbb), qRgb(0x55, 0xff, 0xff)},
    {qRgb(0xbb, 0xbb, 0xbb), qRgb(0xff, 0xff, 0xff)},
};

QBrush paletteBrush(int index, bool bright)
{
    return QBrush(QColor(bright ? palette[index].bright : palette[index].normal));
}

} // namespace

QTextConsole::QTextConsole(QWidget* parent) : QTextBrowser(parent) {}

QTextConsole::~QTextConsole() = default;

void QTextConsole::appendAnsiText(const QString& text)
{
    static const QRegularExpression escape(QStringLiteral("\x1b\\[([0-9;]+)m"));
    QTextCursor cursor = textCursor();
    int readPos = 0;
    QRegularExpressionMatchIterator matches = escape.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        cursor.insertText(text.mid(readPos, match.capturedStart() - readPos));
        applySgrCodes(cursor, match.captured(1).split(QLatin1Char(';')));
        readPos = match.capturedEnd();
    }
    cursor.insertText(text.mid(readPos));
}

void QTextConsole::applySgrCodes(QTextCursor& cursor, const QStringList& codes)
{
    QTextCharFormat format = cursor.charFormat();
    for (const QString& code : codes) {
        bool ok = false;
        const int value = code.toInt(&ok);
        if (!ok) {
            continue;
        }
        if (value == 0) {
            format = QTextCharFormat();
            format.clearForeground();
            format.clearBackground();
            format.setFontWeight(QFont::Normal);
            format.setUnderlineStyle(QTextCharFormat::NoUnderline);
            cursor.mergeBlockCharFormat(format);
            brightColors = false;
        } else if (value == 1) {
            brightColors = true;
        } else if (value == 4) {
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        } else if (value == 22) {
            brightColors = false;
        } else if (value == 24) {
            format.setUnderlineStyle(QTextCharFormat::NoUnderline);
        } else if (value >= 30 && value <= 37) {
            format.setForeground(paletteBrush(value - 30, brightColors));
        } else if (value >= 40 && value <= 47) {
            format.setBackground(paletteBrush(value - 40, brightColors));
        }
    }
    cursor.setCharFormat(format);
}

void QTextConsole::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void QTextConsole::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

void QTextConsole::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void QTextConsole::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
}
