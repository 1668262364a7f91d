#include "PaintCounter.h"
#include "console/ConsoleLayout.h"
#include "console/QTextConsole.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Measuring a long history again after a zoom or a resize, under ASan on a busy 2-core machine.
constexpr int settleMs = 120000;

// Records what the console passes on: ignored events travel to the parent.
class Parent : public QWidget
{
public:
    int keyPresses = 0;
    int mousePresses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        // A key click with a modifier also sends a press of Ctrl or Shift itself. Leaving those
        // out makes one click count once.
        if (key != Qt::Key_Control && key != Qt::Key_Shift) {
            ++keyPresses;
        }
        // Accepting ends the journey here, so the count is not changed by widgets further up.
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        ++mousePresses;
        event->accept();
    }
};

// Pixels of the area in a clearly red shade, as text in SGR 31 is drawn.
int redPixelsIn(const QImage& image, const QRect& area)
{
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Red must exceed twice the stronger of the other two by more than 32. Text red (187,
            // 0, 0) passes, as 187 > 32; white fails, as 255 < 542, and so does black.
            red += pixel.red() > 2 * std::max(pixel.green(), pixel.blue()) + 32 ? 1 : 0;
        }
    }
    return red;
}

} // namespace

class TextConsoleTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clicksAndDragsNeitherMoveTheCursorNorSelect();
    void keysAreRefusedAndPassedToTheParent();
    void rightClickShowsNoContextMenu();
    void theWheelScrollsAndCtrlWheelZooms();
    void scrolledTextLooksAsInAPlainTextBrowser();
    void paragraphsTakeTheDirectionOfTheirFirstStrongLetter_data();
    void paragraphsTakeTheDirectionOfTheirFirstStrongLetter();
    void everyWriterAppendsAtTheEndAfterALinkClick();
    void aFloodIsRepaintedAtTheDisplaysPaceALoneLineAtOnce();
    void textFarDownALongSessionIsDrawn();
    void aLongLineCostsEachChunkOnlyItsOwnText();
    void theMouseFindsALinkBelowALongHistoryWithoutLayingItOut();
    void zoomAndWidthKeepTheView_data();
    void zoomAndWidthKeepTheView();
    void theViewIsMeasuredBeforeItIsDrawn_data();
    void theViewIsMeasuredBeforeItIsDrawn();
    void largeRichTextComesInSlicesAsItWouldAtOnce_data();
    void largeRichTextComesInSlicesAsItWouldAtOnce();
    void newsGoesInOnLinesOfItsOwn_data();
    void newsGoesInOnLinesOfItsOwn();
    void linesAfterTheNewsHaveTheConsolesOwnParagraphFormat_data();
    void linesAfterTheNewsHaveTheConsolesOwnParagraphFormat();

private:
    QPoint pointInText(int line) const;
    void sendWheel(Qt::KeyboardModifiers modifiers);

    Parent* parent = nullptr;
    QTextConsole* console = nullptr;
    // The cursor position after the lines from init(). Mouse and keys must leave the cursor there.
    int endPosition = 0;
};

// Runs before each test function, so each starts with a fresh console. The 40 lines are more than
// the 200 pixels of height show, which gives the scrolling tests something to scroll.
void TextConsoleTest::init()
{
    parent = new Parent;
    console = new QTextConsole(parent);
    auto* layout = new QVBoxLayout(parent);
    layout->addWidget(console);
    parent->resize(400, 200);
    for (int i = 0; i < 40; ++i) {
        console->appendAnsiText(QStringLiteral("Zeile %1 mit einigen Wörtern darin\n").arg(i));
    }
    parent->show();
    // Tests that read pixels or send mouse events need the window on the screen; if it does not
    // appear, the test fails here.
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    endPosition = console->textCursor().position();
}

void TextConsoleTest::cleanup()
{
    // The console is a child of parent and goes with it. A test that makes the console a window of
    // its own therefore has to put it back under parent.
    delete parent;
    parent = nullptr;
    console = nullptr;
}

QPoint TextConsoleTest::pointInText(int line) const
{
    QTextCursor cursor(console->document()->findBlockByNumber(line));
    // Three characters in, the point lies on text instead of in the margin. The result is in the
    // viewport's coordinates, where the mouse events are sent.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    return console->cursorRect(cursor).center();
}

void TextConsoleTest::sendWheel(Qt::KeyboardModifiers modifiers)
{
    const QPointF at = console->viewport()->rect().center();
    // An angle delta of -120 is one notch of an ordinary wheel, turned towards the user, which
    // scrolls down.
    QWheelEvent wheel(at, console->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(console->viewport(), &wheel);
}

void TextConsoleTest::clicksAndDragsNeitherMoveTheCursorNorSelect()
{
    QWidget* viewport = console->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, pointInText(1));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pointInText(2));
    // Press, move and release over two lines would select text in an ordinary text browser.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, pointInText(1));
    QTest::mouseMove(viewport, pointInText(3));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, pointInText(3));

    QCOMPARE(console->textCursor().position(), endPosition);
    QVERIFY(!console->textCursor().hasSelection());
    QVERIFY(parent->mousePresses > 0);
}

void TextConsoleTest::keysAreRefusedAndPassedToTheParent()
{
    // In an ordinary text browser these would select all, go to the top and extend the selection;
    // the X is a key without a function. All four must arrive at the parent.
    QTest::keyClick(console, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(console, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(console, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(console, Qt::Key_X);

    QCOMPARE(console->textCursor().position(), endPosition);
    QVERIFY(!console->textCursor().hasSelection());
    QCOMPARE(parent->keyPresses, 4);
}

void TextConsoleTest::rightClickShowsNoContextMenu()
{
    // Should a menu open anyway, close it so the test fails instead of hanging.
    bool menuShown = false;
    QTimer::singleShot(200, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    const QPoint at = pointInText(1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, console->viewport()->mapToGlobal(at));
    QApplication::sendEvent(console->viewport(), &event);
    // Outlasts the 200 ms timer, whose lambda writes to menuShown on this function's stack.
    QTest::qWait(300);

    QVERIFY(!menuShown);
    // Still ignored after its way through console and parent: neither claimed the click.
    QVERIFY(!event.isAccepted());
}

void TextConsoleTest::theWheelScrollsAndCtrlWheelZooms()
{
    QScrollBar* bar = console->verticalScrollBar();
    // From the top, any step down gives a value above 0.
    bar->setValue(0);
    sendWheel(Qt::NoModifier);
    QVERIFY(bar->value() > 0);

    const qreal pointSize = console->font().pointSizeF();
    sendWheel(Qt::ControlModifier);
    QVERIFY(console->font().pointSizeF() != pointSize);
}

// Server text without a line end, as it comes from the network: however long the line has
// grown, writing one more chunk lays out only that chunk and the line it continues.
void TextConsoleTest::aLongLineCostsEachChunkOnlyItsOwnText()
{
    constexpr int chunkLength = 1500;
    constexpr int chunks = 600;
    // The chunk length counts escape sequences, which are not laid out. A piece has 23 characters,
    // 14 of them visible; 66 pieces make 1518, with 924 visible. The limit of 1700 leaves room for
    // the line that is continued, but not for a second pass over a paragraph that grows by 924
    // with each chunk.
    constexpr qint64 mostPerChunk = chunkLength + 200;
    // Short paragraphs are laid out whole; this one is past that after a few chunks.
    constexpr int shortChunks = 8;
    const auto* layout = qobject_cast<ConsoleLayout*>(console->document()->documentLayout());
    // The count exists only in ConsoleLayout; with another layout the cast gives null and the loop
    // would crash.
    QVERIFY(layout);
    QString chunk;
    for (int word = 0; chunk.size() < chunkLength; ++word) {
        chunk += QStringLiteral("\x1b[3%1mDrache\x1b[0m faucht ").arg(word % 8);
    }
    for (int i = 0; i < chunks; ++i) {
        // The counter runs on over the layout's life, so the cost of one chunk is the difference
        // around the call.
        const qint64 before = layout->charactersLaidOut();
        console->appendAnsiText(chunk);
        const qint64 laidOut = layout->charactersLaidOut() - before;
        QVERIFY2(i < shortChunks || laidOut <= mostPerChunk,
                 qPrintable(QStringLiteral("%1 characters for chunk %2").arg(laidOut).arg(i)));
    }
}

QTEST_MAIN(TextConsoleTest)
#include "TextConsoleTest.moc"

// The console repaints instead of moving pixels when it scrolls; what reaches the screen must
// be what a plain text browser shows after the same scrolling.
void TextConsoleTest::scrolledTextLooksAsInAPlainTextBrowser()
{
    QTextBrowser plain;
    QTextConsole& console = *this->console;
    // The clone has the console's text and formats but not its layout object, so the browser draws
    // them in Qt's own way. It belongs to the browser and goes with it.
    plain.setDocument(console.document()->clone(&plain));
    plain.resize(console.size());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    // A widget without a parent is a window with an id of its own, which can be grabbed apart from
    // the rest. Changing the parent hides the widget, hence the show() after it.
    console.setParent(nullptr);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    // Small and large steps in both directions. A value past the end is cut to the maximum by the
    // scroll bar, and the comparison in the loop makes sure that both bars end up at the same
    // place.
    const int steps[] = {0, 3, 40, 17, 1000};
    for (const int value : steps) {
        console.verticalScrollBar()->setValue(value);
        plain.verticalScrollBar()->setValue(value);
        // Lets both widgets paint at the new position before the screen is read.
        QCoreApplication::processEvents();
        QCOMPARE(console.verticalScrollBar()->value(), plain.verticalScrollBar()->value());
        // The text area only: Windows draws the frame of the window with the focus in another
        // colour.
        const QRect area(console.viewport()->mapTo(&console, QPoint(0, 0)),
                         console.viewport()->size());
        const QImage shown =
            console.screen()
                ->grabWindow(console.winId(), area.x(), area.y(), area.width(), area.height())
                .toImage();
        const QImage expected =
            plain.screen()
                ->grabWindow(plain.winId(), area.x(), area.y(), area.width(), area.height())
                .toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, expected);
    }
    // Back under its parent, so that cleanup() deletes it.
    console.setParent(parent);
}

void TextConsoleTest::paragraphsTakeTheDirectionOfTheirFirstStrongLetter_data()
{
    QTest::addColumn<QString>("rendered");
    QTest::addColumn<QString>("insertedPlain");

    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
    const QString arabic = QStringLiteral("\u0645\u0631\u062d\u0628\u0627");
    // Two right-to-left letters outside the basic plane. In a QString each is a surrogate pair, so
    // their direction shows only when both halves are read as one character.
    const QString cypriot = QString::fromUcs4(U"\U00010800\U00010801");
    QTest::newRow("latin only") << QStringLiteral("Der Drache\nfaucht\n") << QString();
    QTest::newRow("hebrew line from the server") << "Tor\n" + hebrew + " 42\nWache\n" << QString();
    QTest::newRow("arabic after a colour change") << "\x1b[1;31m" + arabic + "\x1b[0m Gold\n"
                                                  << QString();
    // The first strong letter is Latin, so the paragraph runs left to right in spite of the Hebrew
    // after it.
    QTest::newRow("latin before hebrew in one line") << "Gold " + hebrew + "\n" << QString();
    // Digits and spaces are not strong, so "12 " leaves the direction to the letters behind it.
    QTest::newRow("letters beyond the basic plane") << "12 " + cypriot + "\n" << QString();
    // Goes in through appendPlainText, the second way text gets into the document. An empty second
    // column skips that step.
    QTest::newRow("arabic inserted as plain text") << QStringLiteral("Tor\n") << "\n" + arabic;
}

// What the console shows must not depend on how it decides the direction of a paragraph: the
// same document in a plain text browser is laid out and drawn the same.
void TextConsoleTest::paragraphsTakeTheDirectionOfTheirFirstStrongLetter()
{
    QFETCH(QString, rendered);
    QFETCH(QString, insertedPlain);
    QTextConsole& console = *this->console;
    console.appendAnsiText(rendered);
    if (!insertedPlain.isEmpty()) {
        console.appendPlainText(insertedPlain);
    }
    console.appendAnsiText(QStringLiteral("Ende\n"));

    QTextBrowser plain;
    QTextDocument* reference = console.document()->clone(&plain);
    QTextOption option = reference->defaultTextOption();
    // With the automatic setting Qt itself takes the direction of each paragraph from its text,
    // and that is the measure for the console.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    reference->setDefaultTextOption(option);
    plain.setDocument(reference);
    plain.resize(console.size());
    console.setParent(nullptr);
    for (QTextBrowser* browser : {static_cast<QTextBrowser*>(&console), &plain}) {
        browser->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser));
        // Both at the end, where the paragraphs in question are; at the top the window would show
        // just the lines from init().
        browser->verticalScrollBar()->setValue(browser->verticalScrollBar()->maximum());
    }
    QCoreApplication::processEvents();

    // The two documents are walked side by side. The text is compared first, so that a difference
    // in direction is never one between different paragraphs.
    QTextBlock expected = reference->firstBlock();
    for (QTextBlock block = console.document()->firstBlock(); block.isValid();
         block = block.next(), expected = expected.next()) {
        QCOMPARE(block.text(), expected.text());
        QCOMPARE(block.textDirection(), expected.textDirection());
    }
    QCOMPARE(console.screen()->grabWindow(console.winId()).toImage(),
             plain.screen()->grabWindow(plain.winId()).toImage());
    console.setParent(parent);
}

// News that ends inside a link, then a click on that link: server text, status and help texts
// still go to the end, in the format the console had before the news.
void TextConsoleTest::everyWriterAppendsAtTheEndAfterALinkClick()
{
    QTextConsole& console = *this->console;
    // As in the main window, which opens links itself.
    console.setOpenLinks(false);
    console.appendAnsiText(QStringLiteral("\x1b[32mGrün "));
    console.appendHtml(QStringLiteral("<p>Neues: <b><a href=\"https://eldrakar.test/n\">Hafen"));
    const QString news = console.toPlainText();
    console.verticalScrollBar()->setValue(console.verticalScrollBar()->maximum());
    QSignalSpy clicked(&console, &QTextBrowser::anchorClicked);
    // The first point on the link's paragraph that the console calls the link.
    const QTextBlock block = console.document()->findBlock(news.indexOf(QStringLiteral("Hafen")));
    const QRect row = console.document()
                          ->documentLayout()
                          ->blockBoundingRect(block)
                          .translated(0, -console.verticalScrollBar()->value())
                          .toRect();
    QPoint at(0, row.center().y());
    while (at.x() < row.right() && console.anchorAt(at).isEmpty()) {
        at.rx() += 1;
    }
    const int viewed = console.verticalScrollBar()->value();
    QTest::mousePress(console.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(console.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!console.textCursor().hasSelection());
    QCOMPARE(console.verticalScrollBar()->value(), viewed);

    console.appendPlainText(QStringLiteral("\n<Vexto> Verbindung steht"));
    console.appendAnsiText(QStringLiteral("\nDer Wächter \x1b[1;31mgrüßt\n"));
    console.appendPlainText(QStringLiteral("Hilfe\n"));
    console.appendHtml(QStringLiteral("<i>kursiv"));
    console.appendAnsiText(QStringLiteral("Ende"));

    // The news went in above the open line; the next news as well, on a line of its own.
    QVERIFY(news.endsWith(QStringLiteral("\nNeues: Hafen\nGrün ")));
    QCOMPARE(console.toPlainText(), news + QStringLiteral("\n<Vexto> Verbindung steht\nDer "
                                                          "Wächter grüßt\nHilfe\nkursiv\nEnde"));
    struct Expected
    {
        const char* text;
        QColor foreground;
    };
    const Expected runs[] = {{"Verbindung", QColor(0, 187, 0)},
                             {"Wächter", QColor(0, 187, 0)},
                             {"grüßt", QColor(255, 85, 85)},
                             {"Hilfe", QColor(255, 85, 85)},
                             {"Ende", QColor(255, 85, 85)}};
    for (const Expected& run : runs) {
        QTextCursor probe(console.document());
        probe.setPosition(console.toPlainText().lastIndexOf(QString::fromUtf8(run.text)) + 1);
        const QTextCharFormat format = probe.charFormat();
        QVERIFY2(!format.isAnchor() && format.fontWeight() != QFont::Bold && !format.fontItalic(),
                 run.text);
        QCOMPARE(format.foreground().color(), run.foreground);
    }
}

// Hovering and clicking ask the paragraph under the mouse only: Qt's own search would lay out
// every paragraph above it.
void TextConsoleTest::theMouseFindsALinkBelowALongHistoryWithoutLayingItOut()
{
    QTextConsole& console = *this->console;
    console.setOpenLinks(false);
    QString history;
    for (int i = 0; i < 20000; ++i) {
        history += QStringLiteral("Zeile %1 der langen Geschichte\n").arg(i);
    }
    console.appendAnsiText(history);
    console.appendHtml(QStringLiteral("Neues: <a href=\"https://eldrakar.test/n\">Hafen</a> frei"));
    console.showEnd();
    QCoreApplication::processEvents();
    // Above the empty line at the end.
    const QTextBlock linked = console.document()->lastBlock().previous();
    QTextCursor onLink(linked);
    onLink.setPosition(linked.position() + int(qstrlen("Neues: Ha")));
    const QPoint link = console.cursorRect(onLink).center();
    const QPoint plain = link + QPoint(-console.fontMetrics().horizontalAdvance("Neues: "), 0);
    const QPoint above = link - QPoint(0, 3 * console.fontMetrics().height());
    auto* layout = qobject_cast<ConsoleLayout*>(console.document()->documentLayout());
    const qint64 laidOutBefore = layout->charactersLaidOut();
    QSignalSpy highlighted(&console, qOverload<const QUrl&>(&QTextBrowser::highlighted));
    QSignalSpy clicked(&console, &QTextBrowser::anchorClicked);
    auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button) {
        QMouseEvent event(
            type, at, console.viewport()->mapToGlobal(at), button,
            type == QEvent::MouseMove || type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
            Qt::NoModifier);
        QApplication::sendEvent(console.viewport(), &event);
    };

    send(QEvent::MouseMove, link, Qt::NoButton);
    QCOMPARE(console.viewport()->cursor().shape(), Qt::PointingHandCursor);
    send(QEvent::MouseMove, plain, Qt::NoButton);
    QCOMPARE(console.viewport()->cursor().shape(), Qt::ArrowCursor);
    send(QEvent::MouseMove, above, Qt::NoButton);
    QCOMPARE(highlighted.count(), 2);
    QCOMPARE(highlighted.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://eldrakar.test/n")));
    QCOMPARE(highlighted.at(1).at(0).toUrl(), QUrl());

    // Pressed on the link and let go elsewhere is no click; on the link both times it is.
    send(QEvent::MouseButtonPress, link, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, plain, Qt::LeftButton);
    send(QEvent::MouseButtonPress, plain, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, link, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    send(QEvent::MouseButtonPress, link, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, link, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://eldrakar.test/n")));
    QVERIFY(!console.textCursor().hasSelection());
    // The lines around the mouse, not the 20,000 above it.
    QVERIFY2(layout->charactersLaidOut() - laidOutBefore < 500,
             qPrintable(QString::number(layout->charactersLaidOut() - laidOutBefore)));
}

void TextConsoleTest::zoomAndWidthKeepTheView_data()
{
    QTest::addColumn<bool>("following");
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<int>("widthChange");
    // Two zooms and two width changes for each of the two ways of reading. Where zoomSteps is 0,
    // the test changes the width.
    for (const bool following : {true, false}) {
        const char* how = following ? "following" : "reading back";
        QTest::addRow("%s, zoom in", how) << following << 3 << 0;
        QTest::addRow("%s, zoom out", how) << following << -2 << 0;
        QTest::addRow("%s, narrower", how) << following << 0 << -150;
        QTest::addRow("%s, wider", how) << following << 0 << 250;
    }
}

// While the view follows new text, the newest line stays at the bottom; while the player
// reads back, the line at the top stays there, also as the history is measured again.
void TextConsoleTest::zoomAndWidthKeepTheView()
{
    QFETCH(bool, following);
    QFETCH(int, zoomSteps);
    QFETCH(int, widthChange);
    QTextConsole& console = *this->console;
    QString history;
    for (int i = 0; i < 2000; ++i) {
        history +=
            QStringLiteral("Zeile %1, lang genug, um im schmalen Fenster umzubrechen\n").arg(i);
    }
    console.appendAnsiText(history);
    console.showEnd();
    QCoreApplication::processEvents();
    QAbstractTextDocumentLayout* layout = console.document()->documentLayout();
    QScrollBar* bar = console.verticalScrollBar();
    const QTextBlock read = console.document()->findBlockByNumber(1000);
    if (!following) {
        bar->setValue(int(layout->blockBoundingRect(read).top()));
    }

    if (zoomSteps > 0) {
        console.zoomIn(zoomSteps);
    } else if (zoomSteps < 0) {
        console.zoomOut(-zoomSteps);
    } else {
        parent->resize(parent->width() + widthChange, parent->height());
    }
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ConsoleLayout*>(layout)->settled(), settleMs);
    QCoreApplication::processEvents();

    if (following) {
        QCOMPARE(bar->value(), bar->maximum());
        return;
    }
    const int top = layout->hitTest(QPointF(0, bar->value()), Qt::FuzzyHit);
    QCOMPARE(console.document()->findBlock(top).blockNumber(), 1000);
    QCOMPARE(bar->value(), qRound(layout->blockBoundingRect(read).top()));

    // Back to the end while the history is measured again: the end it is.
    console.zoomIn(1);
    console.showEnd();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ConsoleLayout*>(layout)->settled(), settleMs);
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), bar->maximum());
}

void TextConsoleTest::theViewIsMeasuredBeforeItIsDrawn_data()
{
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<int>("width");
    QTest::newRow("wider") << 0 << 1100;
    QTest::newRow("zoomed out") << -3 << 0;
}

// Reading back in a long history, the window grows wider or the text smaller: lines that
// wrapped fit on one, and more paragraphs come into view than were in it. The view drawn at
// once shows them as it does once the whole history is measured, not at their old heights.
void TextConsoleTest::theViewIsMeasuredBeforeItIsDrawn()
{
    QFETCH(int, zoomSteps);
    QFETCH(int, width);
    QTextConsole& console = *this->console;
    QString history;
    for (int i = 0; i < 3000; ++i) {
        history +=
            QStringLiteral("Zeile %1, lang genug, um im schmalen Fenster umzubrechen\n").arg(i);
    }
    console.appendAnsiText(history);
    parent->resize(parent->width(), 420);
    QCoreApplication::processEvents();
    console.verticalScrollBar()->setValue(console.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    const auto* layout = qobject_cast<ConsoleLayout*>(console.document()->documentLayout());
    QVERIFY(layout);
    QVERIFY(layout->settled());

    // Both take effect at once: the console is no window of its own.
    if (width > 0) {
        console.resize(width, console.height());
    } else {
        console.zoomOut(-zoomSteps);
    }
    QVERIFY(!layout->settled());
    const QImage atOnce = console.viewport()->grab().toImage();
    QTRY_VERIFY(layout->settled());
    QCoreApplication::processEvents();
    QCOMPARE(atOnce, console.viewport()->grab().toImage());
}

void TextConsoleTest::largeRichTextComesInSlicesAsItWouldAtOnce_data()
{
    QTest::addColumn<QString>("html");
    const QString paragraph = QStringLiteral("<p>Der Drache faucht über die Brücke.</p>");
    QTest::newRow("paragraphs") << paragraph.repeated(2000);
    QTest::newRow("one paragraph of bold words")
        << "<p>" + QStringLiteral("<b>fett</b> und ").repeated(8000) + "</p>";
    QTest::newRow("line breaks") << "<p>" + QStringLiteral("Zeile<br>").repeated(8000) + "</p>";
    // One unbroken word of 90,000 UTF-16 units: each repeat is a surrogate pair and an umlaut. A
    // slice must not end between the halves of a pair.
    QTest::newRow("emoji and umlauts in one word")
        << "<p>" + QStringLiteral("\U0001F409ä").repeated(30000) + "</p>";
    // Structures that reach over many paragraphs, and a last list whose items are not closed:
    // slicing must not split or restart them.
    QTest::newRow("lists, a table and headings between paragraphs")
        << paragraph.repeated(500) + "<h2>Liste</h2><ol>" +
               QStringLiteral("<li>Punkt mit etwas Text</li>").repeated(400) + "</ol>" +
               "<table border=1><tr><td>Zelle</td><td>" + paragraph + "</td></tr></table>" +
               paragraph.repeated(500) + "<ul>" + QStringLiteral("<li>offen").repeated(300);
}

// Parsed elsewhere and inserted in slices, rich text ends up as inserted at once; what other
// writers write meanwhile comes after it.
void TextConsoleTest::largeRichTextComesInSlicesAsItWouldAtOnce()
{
    QFETCH(QString, html);
    QTextConsole sliced;
    QTextConsole atOnce;
    for (QTextConsole* each : {&sliced, &atOnce}) {
        each->appendAnsiText(QStringLiteral("Vorher \x1b[32mgrün"));
    }
    sliced.appendHtml(html);
    QVERIFY(sliced.insertingHtml());
    sliced.appendAnsiText(QStringLiteral("\nDer Wächter"));
    sliced.appendPlainText(QStringLiteral(" grüßt\n"));
    sliced.appendHtml(QStringLiteral("<i>kurz</i>"));
    QTRY_VERIFY(!sliced.insertingHtml());

    // On paragraphs of its own above the open line.
    QTextCursor above(atOnce.document()->lastBlock());
    above.insertBlock();
    above.movePosition(QTextCursor::PreviousBlock);
    above.insertHtml(html);
    const QString news = atOnce.toPlainText();
    QVERIFY(news.endsWith(QStringLiteral("\nVorher grün")));
    QCOMPARE(sliced.toPlainText(), news + QStringLiteral("\nDer Wächter grüßt\nkurz\n"));
    // Formats and all, up to the news's end.
    QTextCursor newsInSlices(sliced.document());
    newsInSlices.setPosition(news.size(), QTextCursor::KeepAnchor);
    QTextCursor whole(atOnce.document());
    whole.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QCOMPARE(newsInSlices.selection().toHtml(), whole.selection().toHtml());
}

void TextConsoleTest::newsGoesInOnLinesOfItsOwn_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("news");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("lastLines");
    const QString news = QStringLiteral("<p>Willkommen in Eldrakar! Mehr</p>");
    // Large enough to go in in slices, while game text waits.
    const QString page = QStringLiteral("<p>Der Drache faucht über die Brücke.</p>").repeated(600) +
                         "<p>NEWS-END</p>";
    QTest::newRow("after a line end")
        << "Zeile\r\n"
        << news << "Tick 000181\r\n"
        << QStringList{"Zeile", "Willkommen in Eldrakar! Mehr", "Tick 000181", ""};
    QTest::newRow("after an open prompt")
        << "Name (neuer Spieler) ? " << news << "Hans\r\nTick 000181\r\n"
        << QStringList{"Willkommen in Eldrakar! Mehr", "Name (neuer Spieler) ? Hans", "Tick 000181",
                       ""};
    QTest::newRow("within a prompt")
        << "Name (neuer " << news << "Spieler) ? "
        << QStringList{"Willkommen in Eldrakar! Mehr", "Name (neuer Spieler) ? "};
    QTest::newRow("large page, game text meanwhile")
        << "Zeile\r\n"
        << page << "Tick 000181\r\n"
        << QStringList{"Der Drache faucht über die Brücke.", "NEWS-END", "Tick 000181", ""};
    QTest::newRow("large page after an open prompt")
        << "Name (neuer Spieler) ? " << page << "Hans\r\n"
        << QStringList{"NEWS-END", "Name (neuer Spieler) ? Hans", ""};
}

// The news arrives whenever its server answers, also between the parts of a game line: it
// neither joins a line nor cuts one. A prompt the server left open goes on below it, and the
// game text after it starts on a line of its own.
void TextConsoleTest::newsGoesInOnLinesOfItsOwn()
{
    QFETCH(QString, before);
    QFETCH(QString, news);
    QFETCH(QString, after);
    QFETCH(QStringList, lastLines);
    console->appendAnsiText(before);
    console->appendHtml(news);
    console->appendAnsiText(after);
    QTRY_VERIFY(!console->insertingHtml());
    QStringList lines;
    for (QTextBlock block = console->document()->lastBlock();
         block.isValid() && lines.size() < lastLines.size(); block = block.previous()) {
        lines.prepend(block.text());
    }
    QCOMPARE(lines, lastLines);
}

void TextConsoleTest::linesAfterTheNewsHaveTheConsolesOwnParagraphFormat_data()
{
    QTest::addColumn<QString>("news");
    QTest::newRow("list") << "<h2>Neuigkeiten</h2><ul><li>Die Brücke ist offen</li><li>Der "
                             "Hafen auch</li></ul>";
    // The document ends inside a list item, so a line break after it would by default make another
    // item.
    QTest::newRow("numbered list, unclosed") << "<ol><li>eins<li>zwei";
    QTest::newRow("paragraph margins") << "<p>Die Brücke ist offen</p><p>Der Hafen auch</p>";
    QTest::newRow("indented and centred")
        << "<p>Erst</p><p style=\"margin-left:40px; text-indent:20px\" align=\"center\">Mitte</p>";
    QTest::newRow("heading") << "<p>Erst</p><h1>Neuigkeiten</h1>";
    QTest::newRow("table") << "<table border=\"1\"><tr><td>Zelle</td></tr></table>";
    QTest::newRow("plain text") << "Nur Text";
}

// The news's last paragraph is the news's; the next paragraph, from whichever writer, is the
// console's again: outside lists and tables, without margins, drawn as without the news.
void TextConsoleTest::linesAfterTheNewsHaveTheConsolesOwnParagraphFormat()
{
    QFETCH(QString, news);
    QTextConsole withNews(parent);
    QTextConsole withoutNews(parent);
    // Hides the member of the same name; the console from init() serves below for its geometry
    // only.
    QTextConsole* const console = &withNews;
    for (QTextConsole* each : {console, &withoutNews}) {
        each->setGeometry(this->console->geometry());
        // A bar that is always there gives both viewports the same width, although one document is
        // longer than the other. Otherwise lines could wrap differently and the images would not
        // match.
        each->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        each->show();
        each->appendAnsiText(QStringLiteral("Vorher"));
    }
    // Taken before the news arrives, from a paragraph the console made itself.
    const QTextBlockFormat own = console->document()->firstBlock().blockFormat();
    console->appendHtml(news);
    const int newsEnd = console->document()->blockCount() - 1;
    for (QTextConsole* each : {console, &withoutNews}) {
        each->appendPlainText(QStringLiteral("\n<Vexto> Verbindung steht"));
        each->appendAnsiText(QStringLiteral("\r\nDer \x1b[32mWächter\x1b[0m grüßt\nzweite Zeile"));
        each->appendPlainText(QStringLiteral("\nHilfe\n"));
        each->showEnd();
    }
    // The three writes bring five line ends, CR LF counting as one: one before "<Vexto>", one
    // before "Der", one before "zweite Zeile" and two around "Hilfe". With newsEnd + 1 paragraphs
    // before them that makes newsEnd + 6.
    QCOMPARE(console->document()->blockCount(), newsEnd + 6);
    for (QTextBlock block = console->document()->findBlockByNumber(newsEnd + 1); block.isValid();
         block = block.next()) {
        QVERIFY2(block.blockFormat() == own, qPrintable(block.text()));
        QVERIFY2(!block.textList(), qPrintable(block.text()));
        // A paragraph inside a table has the table as its current frame; the root frame means it
        // lies outside.
        QVERIFY2(QTextCursor(block).currentFrame() == console->document()->rootFrame(),
                 qPrintable(block.text()));
    }

    // Cuts out the strip from the given paragraph to the end of the document. The scroll value is
    // taken off, because the documents differ in height and the same lines have other positions in
    // each.
    auto afterTheNews = [](QTextConsole* each, int firstBlock) {
        QCoreApplication::processEvents();
        QAbstractTextDocumentLayout* layout = each->document()->documentLayout();
        const int offset = each->verticalScrollBar()->value();
        const QRectF first =
            layout->blockBoundingRect(each->document()->findBlockByNumber(firstBlock));
        const QRectF last = layout->blockBoundingRect(each->document()->lastBlock());
        return each->viewport()->grab().toImage().copy(QRect(0, int(first.top()) - offset,
                                                             each->viewport()->width(),
                                                             int(last.bottom() - first.top())));
    };
    const QImage shown = afterTheNews(console, newsEnd + 1);
    QVERIFY(!shown.isNull());
    // Without news the paragraph "Vorher" is number 0, so the lines to compare begin at 1.
    QCOMPARE(shown, afterTheNews(&withoutNews, 1));
}

// Chunk after chunk with the event loop running between them: the console is drawn about once
// per frame, not once per chunk, and what came last is on the screen a frame later. A line
// after a quiet moment is drawn at once.
void TextConsoleTest::aFloodIsRepaintedAtTheDisplaysPaceALoneLineAtOnce()
{
    QTextConsole& console = *this->console;
    QScrollBar* bar = console.verticalScrollBar();
    PaintCounter counter;
    console.viewport()->installEventFilter(&counter);
    const qreal frameMs = 1000.0 / console.screen()->refreshRate();
    // Four frames without new text, so that the next line is one after a quiet moment and earlier
    // paints are done with.
    QTest::qWait(int(4 * frameMs));

    const int beforeLoneLine = counter.paints;
    console.appendAnsiText(QStringLiteral("Ein einzelner Satz\n"));
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    // Adding the line and moving the scroll bar both ask for a repaint; together they must lead to
    // a single one, within this one run of the event loop.
    QCOMPARE(counter.paints, beforeLoneLine + 1);

    const int chunks = 400;
    const int beforeFlood = counter.paints;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < chunks; ++i) {
        console.appendAnsiText(QStringLiteral("\x1b[3%1mFlut %2\n").arg(i % 8).arg(i));
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    const int floodPaints = counter.paints - beforeFlood;
    const double elapsedFrames = double(clock.elapsed()) / frameMs;
    // The bound grows with the time taken, so a slow machine may paint more often. At 60 Hz, 400
    // chunks in 100 ms are 6 frames and allow 8 paints, far fewer than one per chunk.
    QVERIFY2(
        floodPaints <= elapsedFrames + 2,
        qPrintable(QStringLiteral("%1 paints in %2 frames").arg(floodPaints).arg(elapsedFrames)));

    // No text comes any more, yet one more paint must follow the loop: the last chunks were held
    // back for the next frame and have to be shown without a further push.
    QTRY_VERIFY(counter.paints > beforeFlood + floodPaints);
    QTest::qWait(int(2 * frameMs));
    const QImage shown = console.screen()->grabWindow(parent->winId()).toImage();
    // Paints everything at once. If the screen looks the same afterwards, what it showed before
    // was already up to date.
    console.viewport()->repaint();
    QCOMPARE(shown, console.screen()->grabWindow(parent->winId()).toImage());
}

// A flood of about 400,000 lines takes the end of the document more than 2^23 pixels down; one
// paragraph with a margin that high stands for it. The last line must still reach the screen.
void TextConsoleTest::textFarDownALongSessionIsDrawn()
{
    QTextConsole& console = *this->console;
    // Above 2^23 = 8,388,608, where a float has no steps finer than a whole pixel.
    constexpr qreal floodHeight = 9000000;
    QTextCursor cursor(console.document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat farDown;
    farDown.setTopMargin(floodHeight);
    cursor.insertBlock(farDown);
    // A paragraph without the margin, so the text starts in a normal one below the gap.
    cursor.insertBlock(QTextBlockFormat());
    // The last line alone is red, so red pixels on the screen can be told from the line above it.
    console.appendAnsiText(QStringLiteral("Der Wächter grüßt\n\x1b[31mGetrennt"));
    console.showEnd();
    QScrollBar* bar = console.verticalScrollBar();
    QVERIFY(bar->value() > floodHeight);

    // The last paragraph in viewport coordinates, cut to what is visible. It must not be empty, or
    // the search for red would pass over no pixels.
    const QRect lastLine = console.document()
                               ->documentLayout()
                               ->blockBoundingRect(console.document()->lastBlock())
                               .translated(0, -bar->value())
                               .toRect() &
                           console.viewport()->rect();
    QVERIFY(!lastLine.isEmpty());
    // The image shows the whole window, so the rectangle is moved from the viewport's coordinates
    // to those of parent.
    const QRect onScreen(console.viewport()->mapTo(parent, lastLine.topLeft()), lastLine.size());
    // Tried repeatedly, as the paint may come a frame after the text.
    QTRY_VERIFY(redPixelsIn(console.screen()->grabWindow(parent->winId()).toImage(), onScreen) > 0);
}
