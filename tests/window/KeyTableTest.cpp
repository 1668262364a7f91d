/*
 * Checks the table from keyTable() as plain data, without a window or an application object. One
 * test looks up single key presses through reachingTheWindow() and compares what the found row
 * says. The others go over the whole table: every pair of rows that compete() is put to
 * shareAKey(), and every row on a character key is tried with AltGr. shareAKey() has its own test
 * with hand-made modifier pairs, because the search for collisions proves nothing if that check is
 * wrong.
 */
#include "window/KeyTable.h"

#include <QTest>

// QTest keeps the cells of a data table as meta types, so KeyModifiers has to be declared as one
// for addColumn() and QFETCH. The macro must stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(KeyModifiers)

namespace {

// Whether one key press could match both rows.
bool shareAKey(const KeyBinding& a, const KeyBinding& b)
{
    // A modifier that only one row counts cannot keep the two apart, so just those counted by both
    // are compared. Keypad+Ctrl, which does not count Alt, against Keypad+Alt, which counts all
    // three: both count Keypad and Ctrl, the held sets differ in Ctrl and Alt, and Ctrl is left
    // after masking, so no press fits both.
    const Qt::KeyboardModifiers bothCount = a.modifiers.counted & b.modifiers.counted;
    return a.key == b.key && ((a.modifiers.held ^ b.modifiers.held) & bothCount) == 0;
}

// The command box's own keys win over the window's there; every other two places compete.
bool compete(const KeyBinding& a, const KeyBinding& b)
{
    // The lambda depends on the order of its arguments, so it is asked both ways round. Two rows
    // of the same place still compete.
    const auto boxAndWindow = [](const KeyBinding& box, const KeyBinding& window) {
        return box.place == KeyPlace::CommandBox && window.place == KeyPlace::Window;
    };
    return !boxAndWindow(a, b) && !boxAndWindow(b, a);
}

// The row a key reaches in the window: its own, a menu entry's or a screen reader's.
KeyBinding reachingTheWindow(int key, Qt::KeyboardModifiers modifiers)
{
    // The first match in table order wins. The order makes no difference as long as
    // noKeyHasTwoMeanings() passes, because all rows outside the command box compete with each
    // other.
    for (const KeyBinding& row : keyTable()) {
        if (row.place != KeyPlace::CommandBox && row.matches(key, modifiers)) {
            return row;
        }
    }
    return {};
}

// Key and held modifiers are printed in hex to compare with Qt's enum values: F1 reads 0x1000030.
// The counted modifiers are not printed, so two rows that differ only there look alike in a
// failure message.
QString described(const KeyBinding& row)
{
    return QStringLiteral("place %1 key 0x%2 held 0x%3 action %4")
        .arg(int(row.place))
        .arg(row.key, 0, 16)
        .arg(int(row.modifiers.held), 0, 16)
        .arg(int(row.action));
}

} // namespace

// The key table alone: what a key does, and that no key means two things.
class KeyTableTest : public QObject
{
    Q_OBJECT

private slots:
    void whatAKeyDoesInTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("word");
        using A = KeyAction;
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const int altGr = Qt::ControlModifier | Qt::AltModifier;
        const int keypad = Qt::KeypadModifier;
        // A null word becomes a null QByteArray, which compares equal to an empty one, so rows
        // without a direction need no special case.
        const struct
        {
            const char* name;
            int key;
            int modifiers;
            A action;
            int number;
            const char* word;
        } rows[] = {
            {"Ctrl+1", Qt::Key_1, ctrl, A::SpeakLine, 1, nullptr},
            {"Ctrl+9", Qt::Key_9, ctrl, A::SpeakLine, 9, nullptr},
            {"Ctrl+0", Qt::Key_0, ctrl, A::SpeakLine, 10, nullptr},
            {"Ctrl+Shift+V", Qt::Key_V, ctrlShift, A::ToggleSpeech, 0, nullptr},
            {"Ctrl+Shift+L", Qt::Key_L, ctrlShift, A::ReadingMode, 0, nullptr},
            {"Escape", Qt::Key_Escape, 0, A::StopSpeech, 0, nullptr},
            {"keypad Ctrl+1", Qt::Key_1, ctrl | keypad, A::Walk, 0, "suedwestunten"},
            {"keypad 1", Qt::Key_1, keypad, A::Walk, 0, "suedwesten"},
            {"AltGr+1", Qt::Key_1, altGr, A::None, 0, nullptr},
            {"AltGr+0", Qt::Key_0, altGr, A::None, 0, nullptr},
            {"plain 1", Qt::Key_1, 0, A::None, 0, nullptr},
            {"Ctrl+V paste", Qt::Key_V, ctrl, A::None, 0, nullptr},
            {"Ctrl+S", Qt::Key_S, ctrl, A::OpenSettings, 0, nullptr},
            {"F11", Qt::Key_F11, 0, A::FeatureHelp, 0, nullptr},
            {"F1", Qt::Key_F1, 0, A::FreeButton, 1, nullptr},
            {"Ctrl+Home", Qt::Key_Home, ctrl, A::ConsoleStart, 0, nullptr},
            {"End", Qt::Key_End, 0, A::None, 0, nullptr},
            {"Up", Qt::Key_Up, 0, A::NewestHistory, 0, nullptr},
            {"Page Up", Qt::Key_PageUp, 0, A::PageUp, 0, nullptr},
            {"Insert", Qt::Key_Insert, 0, A::ScreenReaderKey, 0, nullptr},
            {"CapsLock", Qt::Key_CapsLock, 0, A::ScreenReaderKey, 0, nullptr},
            {"Shift+Escape", Qt::Key_Escape, int(Qt::ShiftModifier), A::None, 0, nullptr},
        };
        for (const auto& row : rows) {
            QTest::newRow(row.name) << row.key << row.modifiers << int(row.action) << row.number
                                    << QByteArray(row.word);
        }
    }
    // Action, number and word are all compared because the action alone does not settle the
    // meaning: Ctrl+1 and Ctrl+9 are both SpeakLine and differ only in the number, and the two
    // walking rows differ only in the word.
    void whatAKeyDoesInTheWindow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, action);
        QFETCH(int, number);
        QFETCH(QByteArray, word);
        const KeyBinding found = reachingTheWindow(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(found.action), action);
        QCOMPARE(found.number, number);
        QCOMPARE(QByteArray(found.word), word);
    }

    // The check below finds two rows on one key wherever their modifiers can meet.
    void twoRowsShareAKeyWhereTheirModifiersMeet_data()
    {
        QTest::addColumn<KeyModifiers>("a");
        QTest::addColumn<KeyModifiers>("b");
        QTest::addColumn<bool>("shared");
        const Qt::KeyboardModifiers every = Qt::KeyboardModifierMask;
        const Qt::KeyboardModifiers walk =
            Qt::KeypadModifier | Qt::ControlModifier | Qt::AltModifier;
        const KeyModifiers any = {Qt::NoModifier, Qt::NoModifier};
        const KeyModifiers alone = {every, Qt::NoModifier};
        const KeyModifiers ctrl = {every, Qt::ControlModifier};
        // Shift is left out of the counted set, so it may be held or not. Against the Shift row
        // the only difference is Shift, which is masked away, and the key is shared; against the
        // Ctrl row the difference is Ctrl, which both count, and it is not.
        const KeyModifiers shiftOrAlone = {every & ~Qt::ShiftModifier, Qt::NoModifier};
        const KeyModifiers shift = {every, Qt::ShiftModifier};
        const KeyModifiers keypadCtrl = {Qt::KeypadModifier | Qt::ControlModifier,
                                         Qt::KeypadModifier | Qt::ControlModifier};
        const KeyModifiers keypadAlt = {walk, Qt::KeypadModifier | Qt::AltModifier};
        QTest::newRow("any and Ctrl") << any << ctrl << true;
        QTest::newRow("Shift or alone, and Shift") << shiftOrAlone << shift << true;
        QTest::newRow("alone and Ctrl") << alone << ctrl << false;
        QTest::newRow("Shift or alone, and Ctrl") << shiftOrAlone << ctrl << false;
        QTest::newRow("keypad Ctrl and keypad Alt") << keypadCtrl << keypadAlt << false;
    }
    void twoRowsShareAKeyWhereTheirModifiersMeet()
    {
        QFETCH(KeyModifiers, a);
        QFETCH(KeyModifiers, b);
        QFETCH(bool, shared);
        // Both rows sit on F1, so only the modifiers can decide the result. Place and action play
        // no part in shareAKey().
        const KeyBinding first = {KeyPlace::Window, Qt::Key_F1, a, KeyAction::FreeButton, 1};
        const KeyBinding second = {KeyPlace::Window, Qt::Key_F1, b, KeyAction::FeatureHelp};
        QCOMPARE(shareAKey(first, second), shared);
        QCOMPARE(shareAKey(second, first), shared);
    }

    // Starting b one past a visits each pair once and never compares a row with itself. Collisions
    // are gathered before the check, so one run names them all.
    void noKeyHasTwoMeanings()
    {
        const std::vector<KeyBinding>& rows = keyTable();
        QStringList collisions;
        for (auto a = rows.begin(); a != rows.end(); ++a) {
            for (auto b = a + 1; b != rows.end(); ++b) {
                if (compete(*a, *b) && shareAKey(*a, *b)) {
                    collisions << described(*a) + QStringLiteral(" / ") + described(*b);
                }
            }
        }
        QVERIFY2(collisions.isEmpty(), qPrintable(collisions.join(QLatin1Char('\n'))));
    }

    // AltGr arrives as Ctrl+Alt and types @, { or € with a letter or a top-row key.
    void noRowTakesAltGrFromACharacter()
    {
        const Qt::KeyboardModifiers altGr = Qt::ControlModifier | Qt::AltModifier;
        QStringList taken;
        for (const KeyBinding& row : keyTable()) {
            // Space to tilde is the printable ASCII range; keys such as F1 have codes far above
            // it. Keypad digits share their codes with the top row and are told apart only by the
            // keypad modifier, so rows that hold it are left out.
            const bool character = row.key >= Qt::Key_Space && row.key <= Qt::Key_AsciiTilde &&
                                   !(row.modifiers.held & Qt::KeypadModifier);
            if (character &&
                (row.matches(row.key, altGr) || row.matches(row.key, altGr | Qt::ShiftModifier))) {
                taken << described(row);
            }
        }
        QVERIFY2(taken.isEmpty(), qPrintable(taken.join(QLatin1Char('\n'))));
    }
};

QTEST_APPLESS_MAIN(KeyTableTest)
#include "KeyTableTest.moc"
