/*
 * Checks ConsoleAccessible against the answers Qt gives for its own text browser. initTestCase
 * builds one console and one browser with equal text, font, size and scroll position, and the
 * tests then query them through the accessible text interface. Three data-driven tests share one
 * table of offsets, found by searching the sample text, so a new row reaches all three. The
 * attribute test has no counterpart in the browser and checks a console of its own against fixed
 * runs.
 */
#include "accessibility/ConsoleAccessible.h"
#include "console/QTextConsole.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

// The console's accessible text against a plain text browser holding the same text at the
// same size and font, which Qt lays out itself: where each character is, in lines that were
// never drawn too, and the way back from a box to its character.
class ConsoleAccessibleTest : public QObject
{
    Q_OBJECT

    static constexpr int width = 500;
    static constexpr int height = 300;

    // Made once in initTestCase and shared; the test functions only read them, so none depends on
    // what another left behind.
    std::unique_ptr<QTextConsole> console;
    std::unique_ptr<QTextBrowser> plain;

    // Null when the widget has no accessible interface or that interface offers no text. Qt keeps
    // ownership of the interface, so it is not deleted here.
    static QAccessibleTextInterface* textOf(QWidget* widget)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->textInterface() : nullptr;
    }
    // Relative to the top left corner of the widget's viewport.
    static QRect boxIn(QAbstractScrollArea* widget, int offset)
    {
        // characterRect answers in screen coordinates, and the two windows lie at different
        // places. With the viewport's corner at (100, 80), a box at (110, 95) becomes (10, 15),
        // which can be compared.
        return textOf(widget)->characterRect(offset).translated(
            -widget->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    static QString sampleText()
    {
        QString text = QStringLiteral("Du stehst auf dem Marktplatz.\n"
                                      "Ein Händler ruft: Äpfel, Birnen, Öl!\n"
                                      "\n"
                                      "Ein langer Satz, der umbricht, weil er breiter ist als das "
                                      "Fenster, das ihn zeigt, und noch weiter geht als das.\n");
        // Longer than 4,096 characters: the console lays it out in runs of lines.
        for (int i = 0; i < 700; ++i) {
            // Zero padding makes every word eight characters with its space, 5,600 in all, and
            // lets a search for a word such as Wort450 match one place only.
            text += QStringLiteral("Wort%1 ").arg(i, 3, 10, QLatin1Char('0'));
        }
        // No line break follows, so the last offset is the full stop, a character with a box of
        // its own.
        text += QStringLiteral("\nDie letzte Zeile.");
        return text;
    }
    // Counts UTF-16 units, so an umlaut is one. A needle missing from the sample gives -1, so a
    // change to the sample must keep the words the table searches for.
    static int offsetOf(const QString& needle) { return sampleText().indexOf(needle); }

private slots:
    void initTestCase()
    {
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf"));
        // Installed before the console exists, because Qt keeps the first interface it makes for
        // an object.
        QAccessible::installFactory(ConsoleAccessible::factory);
        QFont font(QStringLiteral("Consolas"), 13);
        // Without shaping and kerning a character's width does not depend on its neighbours.
        font.setStyleStrategy(QFont::PreferNoShaping);
        font.setKerning(false);

        console = std::make_unique<QTextConsole>();
        plain = std::make_unique<QTextBrowser>();
        // The cast gives both list elements one type, which the initializer list needs.
        for (QTextBrowser* browser : {static_cast<QTextBrowser*>(console.get()), plain.get()}) {
            browser->setFont(font);
            browser->resize(width, height);
            browser->show();
        }
        console->appendAnsiText(sampleText());
        plain->setPlainText(sampleText());
        QVERIFY(QTest::qWaitForWindowExposed(console.get()));
        QVERIFY(QTest::qWaitForWindowExposed(plain.get()));
        // Boxes are measured from the viewport's corner and so shift with scrolling; both widgets
        // have to start at the top.
        console->verticalScrollBar()->setValue(0);
        plain->verticalScrollBar()->setValue(0);
        // The viewport's width decides where lines wrap. If a scroll bar or frame took more room
        // in one widget, the boxes would differ for that reason alone.
        QCOMPARE(console->viewport()->size(), plain->viewport()->size());
        // Qt lays a long document out in the background; the comparison waits for its end.
        QTRY_VERIFY(!boxIn(plain.get(), int(sampleText().size()) - 1).isEmpty());
    }
    void cleanupTestCase()
    {
        console.reset();
        plain.reset();
    }

    void theConsoleHasATextInterfaceOfItsOwn()
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(console.get());
        QVERIFY(dynamic_cast<ConsoleAccessible*>(accessible));
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().readOnly);
        QCOMPARE(textOf(console.get())->characterCount(), sampleText().size());
        QVERIFY(
            !dynamic_cast<ConsoleAccessible*>(QAccessible::queryAccessibleInterface(plain.get())));
    }

    void everyCharacterBoxIsWhereThePlainBrowserHasIt_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("first character") << 0;
        // The needle starts at the "p"; five further on is the full stop, the last character
        // before the line break.
        QTest::newRow("end of the first line") << offsetOf("platz.") + 5;
        QTest::newRow("umlaut") << offsetOf("Äpfel");
        QTest::newRow("after an umlaut") << offsetOf("ndler");
        QTest::newRow("second visual line of a wrapped line") << offsetOf("das ihn");
        QTest::newRow("start of a long paragraph") << offsetOf("Wort000");
        QTest::newRow("deep in a long paragraph, never drawn") << offsetOf("Wort450");
        QTest::newRow("end of a long paragraph") << offsetOf("Wort699") + 6;
        QTest::newRow("last line") << offsetOf("Die letzte");
        QTest::newRow("last character") << int(sampleText().size()) - 1;
    }
    void everyCharacterBoxIsWhereThePlainBrowserHasIt()
    {
        QFETCH(int, offset);
        const QRect box = boxIn(console.get(), offset);
        // Checked first, since two empty boxes would compare as equal.
        QVERIFY(!box.isEmpty());
        QCOMPARE(box, boxIn(plain.get(), offset));
    }

    void linesEndWhereThePlainBrowserEndsThem_data()
    {
        // Qt Test finds a test's rows by the _data suffix, so each test that shares the table
        // needs a function of its own name.
        everyCharacterBoxIsWhereThePlainBrowserHasIt_data();
    }
    void linesEndWhereThePlainBrowserEndsThem()
    {
        QFETCH(int, offset);
        int start = -1, end = -1, plainStart = -1, plainEnd = -1;
        // LineBoundary means the line as wrapped on screen, not the paragraph, so equal text,
        // start and end show that both widgets wrap at the same places.
        const QString line =
            textOf(console.get())->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        const QString plainLine =
            textOf(plain.get())
                ->textAtOffset(offset, QAccessible::LineBoundary, &plainStart, &plainEnd);
        QCOMPARE(line, plainLine);
        QCOMPARE(start, plainStart);
        QCOMPARE(end, plainEnd);
    }

    void aHitTestFromTheMiddleOfABoxFindsItsCharacter_data()
    {
        everyCharacterBoxIsWhereThePlainBrowserHasIt_data();
    }
    void aHitTestFromTheMiddleOfABoxFindsItsCharacter()
    {
        QFETCH(int, offset);
        QAccessibleTextInterface* text = textOf(console.get());
        // Both calls use screen coordinates, so nothing is translated. Rows far down the text have
        // boxes below the visible viewport, and the hit test must find those too.
        QCOMPARE(text->offsetAtPoint(text->characterRect(offset).center()), offset);
    }

    // Every character lies in a run that a screen reader can read it from, with its colour and
    // weight; the last character of a line too.
    void attributeRunsCoverEveryCharacterWithColourAndWeight()
    {
        // Never shown, so the runs have to be available without any drawing.
        QTextConsole coloured;
        coloured.appendAnsiText(
            QStringLiteral("Lebenspunkte: \x1b[1;31m87\x1b[0m\nAusdauer: \x1b[32m5\x1b[0m\n"));
        QAccessibleTextInterface* text = textOf(&coloured);
        const int count = text->characterCount();
        QCOMPARE(text->text(0, count), QStringLiteral("Lebenspunkte: 87\nAusdauer: 5\n"));
        int covered = 0;
        // Steps from run to run: each end, which is exclusive, is the next offset asked for.
        // Requiring the end to lie beyond the offset also guarantees that the loop advances.
        while (covered < count) {
            int start = -1;
            int end = -1;
            text->attributes(covered, &start, &end);
            QVERIFY2(start <= covered && end > covered,
                     qPrintable(
                         QStringLiteral("offset %1 in [%2, %3)").arg(covered).arg(start).arg(end)));
            covered = end;
        }
        QCOMPARE(covered, count);

        // Bold shows as the bright colour.
        const struct
        {
            // "Lebenspunkte: " fills offsets 0 to 13, "87" is at 14 and 15, and "5" is at 27. The
            // last row asks at count, 29, one past the final character, and expects the plain
            // format there.
            int offset;
            const char* attributes;
        } runs[] = {
            {0, "font-weight:normal;font-style:normal;"},
            {13, "font-weight:normal;font-style:normal;"},
            {14, "font-weight:normal;font-style:normal;color:rgb(255,85,85);"},
            {15, "font-weight:normal;font-style:normal;color:rgb(255,85,85);"},
            {27, "font-weight:normal;font-style:normal;color:rgb(0,187,0);"},
            {count, "font-weight:normal;font-style:normal;"},
        };
        for (const auto& run : runs) {
            int start = -1;
            int end = -1;
            QCOMPARE(text->attributes(run.offset, &start, &end), QLatin1String(run.attributes));
        }
        int start = -1;
        int end = -1;
        // Asked at the second digit, the run must still begin at the first: 14 up to but not
        // including 16.
        text->attributes(15, &start, &end);
        QCOMPARE(start, 14);
        QCOMPARE(end, 16);
    }

    void aPointBesideTheTextHitsNothing()
    {
        // The x lies inside the viewport; only the y is far beyond the end of the document.
        const QPoint belowEverything =
            console->viewport()->mapToGlobal(QPoint(width / 2, 0)) + QPoint(0, 1000000);
        QCOMPARE(textOf(console.get())->offsetAtPoint(belowEverything), -1);
    }
};

QTEST_MAIN(ConsoleAccessibleTest)
#include "ConsoleAccessibleTest.moc"
