/*
 * Compares the table below the README's "### Keys" heading with the key table that the client
 * uses. One path turns each KeyGroup into the text "keys | place"; the other cuts the same two
 * cells out of the README. The test slot then compares both lists by index, so a wrong order fails
 * just as a wrong name does.
 */
#include "window/KeyTable.h"

#include <QFile>
#include <QTest>

namespace {

// Function keys are numbered by their distance from F1. The default takes the key code for a
// character, as with Qt::Key_1, which is 0x31 and gives "1". A key whose code is not its character
// needs a case of its own here, because QChar holds only 16 bits.
QString keyName(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    }
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("Return");
    case Qt::Key_Enter:
        return QStringLiteral("Enter");
    case Qt::Key_Up:
        return QStringLiteral("Up");
    case Qt::Key_Down:
        return QStringLiteral("Down");
    case Qt::Key_PageUp:
        return QStringLiteral("Page Up");
    case Qt::Key_PageDown:
        return QStringLiteral("Page Down");
    case Qt::Key_Home:
        return QStringLiteral("Home");
    case Qt::Key_End:
        return QStringLiteral("End");
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    case Qt::Key_Insert:
        return QStringLiteral("Insert");
    case Qt::Key_CapsLock:
        return QStringLiteral("CapsLock");
    default:
        return QString(QChar(key));
    }
}

// The order here is the order in which names are joined, so Ctrl and Shift together read
// "Ctrl+Shift+".
const struct
{
    Qt::KeyboardModifier modifier;
    const char* name;
} modifierNames[] = {
    {Qt::ControlModifier, "Ctrl"},
    {Qt::ShiftModifier, "Shift"},
    {Qt::AltModifier, "Alt"},
};

// "Ctrl+Keypad 1".
QString keyName(const KeyBinding& row)
{
    QString name;
    for (const auto& m : modifierNames) {
        if (row.modifiers.held & m.modifier) {
            name += QLatin1String(m.name) + QLatin1Char('+');
        }
    }
    // Keypad is no entry of modifierNames because it belongs to the key's name and takes no plus
    // sign.
    if (row.modifiers.held & Qt::KeypadModifier) {
        name += QStringLiteral("Keypad ");
    }
    return name + keyName(row.key);
}

// "F1 … F10 (any modifiers)", "Return, Enter (any modifiers)", "Page Up (also with Shift)".
QString keysCell(const KeyGroup& group)
{
    // Both first and last belong to the group. Equal pointers mean one key, neighbours are joined
    // with a comma, and a longer run shows just its two ends.
    QString cell = keyName(*group.first);
    if (group.last == group.first + 1) {
        cell += QStringLiteral(", ") + keyName(*group.last);
    } else if (group.last != group.first) {
        cell += QStringLiteral(" … ") + keyName(*group.last);
    }
    // A modifier that is not counted may be held as well. With Ctrl and Alt counted, Shift is left
    // over and the cell ends in "(also with Shift)"; with all three counted nothing is added. The
    // first row speaks for the whole group.
    const Qt::KeyboardModifiers counted = group.first->modifiers.counted;
    QStringList free;
    for (const auto& m : modifierNames) {
        if (!(counted & m.modifier)) {
            free << QLatin1String(m.name);
        }
    }
    if (counted == Qt::NoModifier) {
        cell += QStringLiteral(" (any modifiers)");
    } else if (!free.isEmpty()) {
        cell += QStringLiteral(" (also with %1)").arg(free.join(QStringLiteral(", ")));
    }
    return cell;
}

QString placeCell(KeyPlace place)
{
    switch (place) {
    case KeyPlace::CommandBox:
        return QStringLiteral("command box");
    case KeyPlace::Window:
        return QStringLiteral("window");
    case KeyPlace::Menu:
        return QStringLiteral("menu");
    case KeyPlace::ScreenReader:
        return QStringLiteral("screen reader");
    }
    return QString();
}

// The first two cells of each row of the table below the heading "### Keys".
QStringList readmeKeyRows(const QString& readme)
{
    QStringList rows;
    const QStringList lines = readme.split(QLatin1Char('\n'));
    // The heading has to be the whole line. Without it the list stays empty, and the comparison
    // fails at row 1 if the key table has any group.
    int at = lines.indexOf(QStringLiteral("### Keys"));
    if (at < 0) {
        return rows;
    }
    while (++at < lines.size() && !lines[at].startsWith(QLatin1Char('|'))) {
    }
    // Past the header and the line under it.
    for (at += 2; at < lines.size() && lines[at].startsWith(QLatin1Char('|')); ++at) {
        // The bar at the start of the line makes cells[0] empty, so the keys are in cells[1] and
        // the place in cells[2].
        const QStringList cells = lines[at].split(QLatin1Char('|'));
        if (cells.size() >= 3) {
            rows << cells[1].trimmed() + QStringLiteral(" | ") + cells[2].trimmed();
        }
    }
    return rows;
}

} // namespace

// The README's key list names each key of the client's key table, in the table's order.
class DocsKeyListTest : public QObject
{
    Q_OBJECT

private slots:
    void theReadmeListsTheKeyTable()
    {
        QFile file(QStringLiteral(README_FILE));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        QStringList expected;
        for (const KeyGroup& group : keyGroups()) {
            expected << keysCell(group) + QStringLiteral(" | ") + placeCell(group.first->place);
        }
        const QStringList listed = readmeKeyRows(QString::fromUtf8(file.readAll()));
        // Row by row, so that a failure shows the row; then the whole list to paste.
        for (int row = 0; row < qMax(listed.size(), expected.size()); ++row) {
            // value() gives an empty string past the end, so a row that is missing on either side
            // fails too. The row number is filled in first; the three texts then go in with one
            // call, so a percent sign in them is not taken for a placeholder.
            QVERIFY2(listed.value(row) == expected.value(row),
                     qPrintable(QStringLiteral("row %1: README \"%2\", key table \"%3\"; the key "
                                               "table's rows:\n| %4 |")
                                    .arg(row + 1)
                                    .arg(listed.value(row), expected.value(row),
                                         expected.join(QStringLiteral(" |\n| ")))));
        }
    }
};

QTEST_APPLESS_MAIN(DocsKeyListTest)
#include "DocsKeyListTest.moc"
