#include "console/ConsoleLayout.h"
#include "console/QTextConsole.h"
#include "session/IncomingText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QtTest>

#include <functional>
#include <random>

namespace {

enum class Content
{
    GameOutput,
    News,
    Lists,
    Scripts,
    LongParagraph
};

QFont monospaceWithoutShaping()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"), 13);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

QFont proportionalWithShaping()
{
    return QFont(QStringLiteral("DejaVu Sans"), 11);
}

// Characters below the combining marks look the same shaped or not.
constexpr char16_t firstMark = 0x0300;

bool holdsCharacterFrom(const QString& text, char16_t first)
{
    return std::any_of(text.begin(), text.end(), [first](QChar c) { return c.unicode() >= first; });
}

// The font as a plain text browser would draw it: every run shaped.
QFont normallyShaped(QFont font)
{
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

// Lines of all lengths around the wrap width, coloured and underlined, with umlauts, letters
// from fallback fonts and empty lines; two of them long enough to be laid out in pieces, one
// with a word wider than the window.
QString gameOutput()
{
    const QStringList words = {"Der",   "Drache", "faucht", "über", "die",     "Brücke",
                               "König", "Straße", "Äxte",   "Gold", "Wächter", "Tür"};
    const QStringList extras = {"龍", "ŋ", "€", "Ω"};
    const QStringList sequences = {"\x1b[1;32m", "\x1b[0m", "\x1b[4m", "\x1b[24m", "\x1b[37;44m"};
    std::mt19937 random(7);
    QString text;
    for (int line = 0; line < 160; ++line) {
        const int length = line == 40 ? 9000 : int(random() % 130);
        QString row = line == 90 ? QString(6000, QLatin1Char('x')) + QLatin1Char(' ') : QString();
        while (row.size() < length) {
            if (random() % 5 == 0) {
                row += sequences[int(random() % sequences.size())];
            }
            row += words[int(random() % words.size())];
            row += random() % 17 == 0 ? extras[int(random() % extras.size())] : QStringLiteral(" ");
        }
        text += row + QStringLiteral("\r\n");
    }
    return text;
}

// Whether the font that stands in for emoji is drawn at the size asked for. Wine offers a
// bitmap-only colour emoji font at its one strike, 128 pixels high at every size; Qt makes
// every line of a script run as high as the highest font of its glyphs, so the lines around
// an emoji grow by 100 pixels where the run is cut: a layout laid out in pieces then cannot
// be compared with one laid out whole.
bool emojiFollowsTheFontSize(QFont font)
{
    auto emojiPixels = [&font](qreal points) {
        font.setPointSizeF(points);
        QTextLayout layout(QStringLiteral("🐉"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        return runs.isEmpty() ? points : runs.first().rawFont().pixelSize();
    };
    return emojiPixels(13) != emojiPixels(26);
}

// Coloured lines in scripts and letters that the console font lacks, so other fonts stand in
// for them: Chinese and Japanese, emoji with skin tones, joiners and variation selectors, flags,
// combining marks (also after a space), Hebrew, Arabic and Devanagari, and Latin letters such
// as ǆ; some lines wrap, two are long enough to be laid out in pieces.
QString scriptsOutput()
{
    const QStringList words = {"Drache",
                               "龍の巣",
                               "火龍",
                               "🐉",
                               "👍🏽",
                               "e\u0301te\u0301",
                               "a\u0308\u0323",
                               "ǆungla",
                               "Ǳin",
                               "ɂ",
                               "שָׁלוֹם",
                               "مرحبا",
                               "नमस्ते",
                               "👨\u200d👩\u200d👧",
                               "🇩🇪🇦🇹",
                               "\u2764\ufe0f",
                               " \u0301",
                               "Straße",
                               "über",
                               "ŋ",
                               "Ω",
                               "€"};
    const QStringList sequences = {"\x1b[1;32m", "\x1b[0m",     "\x1b[4m",
                                   "\x1b[24m",   "\x1b[37;44m", "\x1b[33m"};
    std::mt19937 random(11);
    QString text;
    for (int line = 0; line < 60; ++line) {
        // One of them on a background of its own, which spaces where lines break must not show.
        const bool onBackground = line == 40;
        const int length = line == 20 || onBackground ? 6000 : int(random() % 150);
        QString row = onBackground ? QStringLiteral("\x1b[44m") : QString();
        while (row.size() < length) {
            if (!onBackground && random() % 3 == 0) {
                row += sequences[int(random() % sequences.size())];
            }
            row += words[int(random() % words.size())];
            row += random() % 7 == 0 && !onBackground ? QString() : QStringLiteral(" ");
        }
        text += row + QStringLiteral("\x1b[0m\r\n");
    }
    return text;
}

// Paragraphs long enough to be laid out in pieces and drawn in runs, with an emoji from a
// fallback font near the start of a run of one format: Qt makes every line of the emoji's
// script item as high as that font, and the item reaches far past the seams where the console
// cuts the paragraph. Items are counted from the start of their run, here once from a colour
// change.
QString longParagraphsWithAnEmoji()
{
    auto words = [](QString text, int length) {
        while (text.size() < length) {
            text += QStringLiteral("faucht über die Brücke ");
        }
        text.truncate(length);
        return text;
    };
    return words(QStringLiteral("Drache 🐉 "), 6000) + QStringLiteral("kurz\r\n\x1b[32m") +
           words(QString(), 1000) + QStringLiteral("\x1b[0m") +
           words(QStringLiteral("Drache 🐉 "), 5500) + QStringLiteral("kurz\r\n");
}

const char* const newsHtml =
    "<h2>Neuigkeiten</h2><p>Die <b>Brücke</b> ist wieder offen, <a href=\"https://eldrakar.de/"
    "\">mehr dazu</a>.</p><p style=\"margin-left:30px; text-indent:12px\">Eingerückter Absatz "
    "mit Einzug der ersten Zeile, lang genug für einen Umbruch.</p><p align=\"center\">Mitte</p>"
    "<p align=\"right\">Rechts</p><p style=\"background-color:#ffe0a0\"><span style=\"font-"
    "size:20pt\">Groß</span> und <sub>tief</sub></p><p>Wappen <img src=\"wappen.png\"> und "
    "<img src=\"wappen.png\" width=\"60\"> neben <img src=\"fehlt.png\" width=\"40\" height="
    "\"20\"> und <img src=\"fehlt.png\"></p>";

const char* const tableHtml =
    "<p>Vor der Tabelle</p><table border=\"1\" cellpadding=\"3\"><tr><td>Links oben</td><td>"
    "<a href=\"https://eldrakar.de/karte\">Karte</a> der Lande</td></tr><tr><td><img "
    "src=\"wappen.png\"> Links unten, "
    "lang genug für einen Umbruch in der Zelle</td><td>Rechts unten</td></tr></table><p>Nach der "
    "Tabelle</p>";

// A small picture the document knows by the name the news uses.
QImage coatOfArms()
{
    QImage image(24, 32, QImage::Format_ARGB32);
    image.fill(QColor(0x20, 0x60, 0xc0));
    for (int y = 8; y < 24; ++y) {
        for (int x = 6; x < 18; ++x) {
            image.setPixelColor(x, y, QColor(0xf0, 0xc0, 0x20));
        }
    }
    return image;
}

// The console's own font as the main window sets it up.
QFont consoleFont(qreal pointSize)
{
    QFont font(QStringLiteral("Consolas"), 13, 1, false);
    font.setPointSizeF(pointSize);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

// Lines of one length that end in glyphs whose ink reaches past their advance, and a few
// that do not; each also once with a space after it.
QString glyphsAtTheBreak()
{
    const QString stem = QStringLiteral("Der Drache faucht über die Brücke ");
    QString text;
    for (const QChar last : QStringLiteral("wkKRWXYA_fy.m")) {
        text += stem + last + QLatin1Char('\n');
        text += stem.mid(1) + last + QStringLiteral(" \n");
    }
    text += stem.trimmed();
    return text;
}

void compareParagraphs(QTextDocument& own, QTextDocument& reference, const QString& where)
{
    QTextBlock expected = reference.firstBlock();
    for (QTextBlock block = own.firstBlock(); block.isValid();
         block = block.next(), expected = expected.next()) {
        const QRectF ours = own.documentLayout()->blockBoundingRect(block);
        const QRectF theirs = reference.documentLayout()->blockBoundingRect(expected);
        QVERIFY2(ours.top() == theirs.top() && ours.height() == theirs.height(),
                 qPrintable(QStringLiteral("%1, \"%2\": height %3 at %4 instead of %5 at %6")
                                .arg(where, block.text())
                                .arg(ours.height())
                                .arg(ours.top())
                                .arg(theirs.height())
                                .arg(theirs.top())));
    }
}

// Measuring in slices after a new width or font takes no longer, also in a build with
// sanitizers.
constexpr int settleMillis = 120000;

// Longer paragraphs are laid out in pieces; the text cursor finds only their top there.
constexpr int shortParagraph = 4096;

const QUrl coatOfArmsName(QStringLiteral("wappen.png"));

const char* const listsHtml =
    "<ul><li>eins</li><li>zwei, mit einer langen Zeile, die im schmalen Fenster umbricht und "
    "dann noch weiter geht</li></ul><ol><li>drei</li><li>vier</li></ol>";

} // namespace

Q_DECLARE_METATYPE(Content)

// The console lays its document out itself. Qt's own layout of the same document, with every
// run shaped, is the reference: paragraphs must end up at the same heights, hits at the same
// places, and game output in the same pixels, also after the window changes width and after
// zooming, though the console shapes only what needs it.
class ConsoleLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void laysOutAsTheToolkitDoes_data();
    void laysOutAsTheToolkitDoes();
    void breaksLinesAsTheToolkitDoesAtEveryZoomStep();
    void appendingToALongLineCostsOnlyItsEnd_data();
    void appendingToALongLineCostsOnlyItsEnd();
    void zoomAndWidthMeasureTheViewFirst();
    void gameTextIsMeasuredWithoutLayoutInEveryColouring_data();
    void gameTextIsMeasuredWithoutLayoutInEveryColouring();
    void tablesAreLaidOutAsTables();

private:
    void compareWithReference(Content content, const char* step);

    QTextConsole* console = nullptr;
    QTextBrowser* reference = nullptr;
};

void ConsoleLayoutTest::init()
{
    console = new QTextConsole;
    reference = new QTextBrowser;
}

void ConsoleLayoutTest::cleanup()
{
    delete console;
    delete reference;
}

void ConsoleLayoutTest::laysOutAsTheToolkitDoes_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<Content>("content");
    const QFont monospace = monospaceWithoutShaping();
    const QFont proportional = proportionalWithShaping();
    QTest::newRow("game output, monospace") << monospace << Content::GameOutput;
    QTest::newRow("game output, proportional") << proportional << Content::GameOutput;
    QTest::newRow("news, monospace") << monospace << Content::News;
    QTest::newRow("news, proportional") << proportional << Content::News;
    QTest::newRow("lists and tabs") << monospace << Content::Lists;
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf")) >= 0);
    QTest::newRow("every script, console font") << consoleFont(13) << Content::Scripts;
    QTest::newRow("every script, proportional") << proportional << Content::Scripts;
    QTest::newRow("long paragraphs with an emoji, console font")
        << consoleFont(13) << Content::LongParagraph;
    QTest::newRow("long paragraphs with an emoji, proportional")
        << proportional << Content::LongParagraph;
}

void ConsoleLayoutTest::laysOutAsTheToolkitDoes()
{
    QFETCH(QFont, font);
    QFETCH(Content, content);
    if ((content == Content::Scripts || content == Content::LongParagraph) &&
        !emojiFollowsTheFontSize(font)) {
        QSKIP("The font for emoji has one size only (a bitmap font at its one strike, as Wine "
              "offers it): lines beside an emoji are 128 pixels high where Qt's script run "
              "reaches them, which the console's pieces cut elsewhere");
    }
    console->setFont(font);
    console->resize(420, 300);
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console));
    if (content == Content::GameOutput || content == Content::Scripts ||
        content == Content::LongParagraph) {
        // In chunks, as from the network: lines end in one chunk and go on in the next.
        const QByteArray bytes = (content == Content::GameOutput ? gameOutput()
                                  : content == Content::Scripts  ? scriptsOutput()
                                                                 : longParagraphsWithAnEmoji())
                                     .toUtf8();
        IncomingText incoming;
        for (int at = 0; at < bytes.size(); at += 301) {
            console->appendAnsiText(
                incoming.take(bytes.constData() + at, std::min(301, bytes.size() - at)));
        }
        console->appendAnsiText(incoming.flush());
    } else {
        // Tab stops are placed a few pixels off Qt's; where the lines break is the same.
        console->appendAnsiText(content == Content::Lists
                                    ? QStringLiteral("Vor\tden\tNews, lang genug für einen "
                                                     "Umbruch\tim schmalen Fenster, mit\tTabs\n")
                                    : QStringLiteral("Vor den News\n"));
        console->document()->addResource(QTextDocument::ImageResource, coatOfArmsName,
                                         coatOfArms());
        console->textCursor().insertHtml(
            QString::fromUtf8(content == Content::News ? newsHtml : listsHtml));
        console->appendAnsiText(QStringLiteral("\nNach den News\n"));
    }

    reference->setDocument(console->document()->clone(reference));
    reference->setFont(normallyShaped(font));
    reference->document()->addResource(QTextDocument::ImageResource, coatOfArmsName, coatOfArms());
    // The console takes paragraphs for left-to-right until it meets a right-to-left letter.
    QTextOption option = reference->document()->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    reference->document()->setDefaultTextOption(option);
    reference->resize(console->size());
    reference->show();
    QVERIFY(QTest::qWaitForWindowExposed(reference));
    compareWithReference(content, "first layout");
    if (QTest::currentTestFailed()) {
        return;
    }

    for (const int width : {260, 700}) {
        console->resize(width, 300);
        reference->resize(width, 300);
        compareWithReference(content, "new width");
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    console->zoomIn(3);
    reference->zoomIn(3);
    compareWithReference(content, "zoomed");
    if (QTest::currentTestFailed()) {
        return;
    }
    console->appendAnsiText(QStringLiteral("\u05e9\u05dc\u05d5\u05dd und mehr\n"));
    QTextCursor end(reference->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\u05e9\u05dc\u05d5\u05dd und mehr\n"));
    compareWithReference(content, "right-to-left paragraph");
    if (QTest::currentTestFailed()) {
        return;
    }

    // Nothing in the client edits older text, but the layout must follow wherever the
    // document changes: paragraphs taken out and put in above others.
    for (QTextDocument* document : {console->document(), reference->document()}) {
        QTextCursor middle(document->findBlockByNumber(document->blockCount() / 2));
        middle.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 3);
        middle.removeSelectedText();
        QTextCursor early(document->findBlockByNumber(1));
        early.insertText(QStringLiteral("Eingeschoben\nund noch eine Zeile, die lang genug ist, "
                                        "um im schmalen Fenster umzubrechen\n"));
    }
    compareWithReference(content, "edited in the middle");
}

// The width of a line that just fits is the sum of its advances plus the ink of its last glyph
// that reaches past its advance. Swept over every zoom step a player reaches with the wheel
// and over every width around the break, measured fresh and reflowed from another width.
void ConsoleLayoutTest::breaksLinesAsTheToolkitDoesAtEveryZoomStep()
{
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf")) >= 0);
    const QString text = glyphsAtTheBreak();
    constexpr int smallestStep = 1;
    constexpr int largestStep = 48;
    constexpr int widthsAround = 3;
    for (int size = smallestStep; size <= largestStep; ++size) {
        const QFont font = consoleFont(size);
        const qreal lineWidth = QFontMetricsF(font).horizontalAdvance(
            QStringLiteral("Der Drache faucht über die Brücke w"));
        const int from = qFloor(lineWidth) - widthsAround;
        const int to = qCeil(lineWidth) + widthsAround;

        QTextDocument reflowed;
        reflowed.setDocumentLayout(new ConsoleLayout(&reflowed));
        reflowed.setDefaultFont(font);
        reflowed.setDocumentMargin(0);
        reflowed.setTextWidth(to + widthsAround);
        reflowed.setPlainText(text);
        for (int width = from; width <= to; ++width) {
            QTextDocument reference;
            QTextDocument fresh;
            fresh.setDocumentLayout(new ConsoleLayout(&fresh));
            for (QTextDocument* document : {&reference, &fresh}) {
                document->setDefaultFont(font);
                document->setDocumentMargin(0);
                document->setTextWidth(width);
                document->setPlainText(text);
            }
            reflowed.setTextWidth(width);
            const QString where = QStringLiteral("%1 pt, %2 px").arg(size).arg(width);
            compareParagraphs(fresh, reference, where + QStringLiteral(" measured"));
            compareParagraphs(reflowed, reference, where + QStringLiteral(" reflowed"));
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }
}

void ConsoleLayoutTest::appendingToALongLineCostsOnlyItsEnd_data()
{
    QTest::addColumn<bool>("coloured");
    QTest::newRow("coloured runs") << true;
    // Uncoloured text grows one fragment of the document without end.
    QTest::newRow("one format") << false;
}

// Megabytes without a line end arrive in chunks as from the network; each chunk is laid out
// with the line it continues, never with the whole paragraph.
void ConsoleLayoutTest::appendingToALongLineCostsOnlyItsEnd()
{
    QFETCH(bool, coloured);
    constexpr int chunkLength = 1499;
    constexpr int chunks = 1400;
    // A chunk and one line of the window around it.
    constexpr qint64 mostPerChunk = chunkLength + 200;
    constexpr int shortChunks = 4;
    QTextDocument document;
    auto* layout = new ConsoleLayout(&document);
    document.setDocumentLayout(layout);
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(consoleFont(13));
    document.setTextWidth(600);
    QTextCharFormat formats[3];
    formats[1].setForeground(QColor(0xbb, 0, 0));
    formats[2].setForeground(QColor(0, 0xbb, 0));
    formats[2].setFontUnderline(true);
    const QStringList words = {"Drache ", "faucht, ", "Brücke", "König ", "Straße. "};
    QTextCursor end(&document);
    end.insertText(QStringLiteral("<Vexto> Verbunden.\n"));
    // What a colour reset does to the paragraph's own format.
    QTextCharFormat reset;
    reset.setFontWeight(QFont::Normal);
    reset.setUnderlineStyle(QTextCharFormat::NoUnderline);
    for (int chunk = 0; chunk < chunks; ++chunk) {
        end.beginEditBlock();
        if (chunk % 7 == 0) {
            end.mergeBlockCharFormat(reset);
        }
        for (int at = 0, word = chunk; at < chunkLength; ++word) {
            const QString& text = words[word % words.size()];
            const int length = std::min<int>(text.size(), chunkLength - at);
            end.insertText(text.left(length), formats[coloured ? word % 3 : 0]);
            at += length;
        }
        const qint64 before = layout->charactersLaidOut();
        end.endEditBlock();
        // Short paragraphs are laid out whole; this one is past that after a few chunks.
        const qint64 laidOut = layout->charactersLaidOut() - before;
        QVERIFY2(chunk < shortChunks || laidOut <= mostPerChunk,
                 qPrintable(QStringLiteral("%1 characters for chunk %2").arg(laidOut).arg(chunk)));
    }
    QCOMPARE(document.blockCount(), 2);

    QTextDocument reference;
    reference.setDefaultFont(document.defaultFont());
    reference.setTextWidth(document.textWidth());
    QTextCursor(&reference).insertFragment(QTextDocumentFragment(&document));
    QCOMPARE(layout->blockBoundingRect(document.lastBlock()).height(),
             reference.documentLayout()->blockBoundingRect(reference.lastBlock()).height());

    // A zoom step and a new width lay the line out again in slices, not in one go.
    const qint64 length = document.lastBlock().length();
    for (const auto& [font, width] :
         {std::make_pair(consoleFont(14), 600), std::make_pair(consoleFont(14), 450)}) {
        const qint64 before = layout->charactersLaidOut();
        document.setDefaultFont(font);
        document.setTextWidth(width);
        QVERIFY(layout->charactersLaidOut() - before < length / 2);
        QTRY_VERIFY_WITH_TIMEOUT(layout->settled(), settleMillis);
        reference.setDefaultFont(font);
        reference.setTextWidth(width);
        QCOMPARE(layout->blockBoundingRect(document.lastBlock()).height(),
                 reference.documentLayout()->blockBoundingRect(reference.lastBlock()).height());
    }
}

// A zoom step or a new width measures at once only the paragraphs in view and those at the
// end; the event loop gets the rest in slices, and in the end all lie where Qt puts them.
void ConsoleLayoutTest::zoomAndWidthMeasureTheViewFirst()
{
    constexpr int lines = 20000;
    // In view, and the few hundred at the end where the console follows new text.
    constexpr qint64 mostAtOnce = 400;
    console->setFont(consoleFont(13));
    console->resize(900, 300);
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console));
    QString text;
    for (int line = 0; line < lines; ++line) {
        text += QStringLiteral("%1 Der Drache faucht über die Brücke, und der König grüßt die "
                               "Wächter am Tor.\n")
                    .arg(line);
    }
    console->appendAnsiText(text);
    console->verticalScrollBar()->setValue(console->verticalScrollBar()->maximum() / 3);
    QCoreApplication::processEvents();
    auto* layout = qobject_cast<ConsoleLayout*>(console->document()->documentLayout());
    QVERIFY(layout);

    const auto changes = {
        std::make_pair("zoom step", std::function<void()>([this] { console->zoomIn(1); })),
        std::make_pair("narrower", std::function<void()>([this] { console->resize(400, 300); }))};
    for (const auto& [name, change] : changes) {
        const qint64 before = layout->paragraphsMeasured();
        change();
        const qint64 atOnce = layout->paragraphsMeasured() - before;
        QVERIFY2(atOnce <= mostAtOnce, qPrintable(QStringLiteral("%1: %2").arg(name).arg(atOnce)));
        QVERIFY(!layout->settled());
        QTRY_VERIFY_WITH_TIMEOUT(layout->settled(), settleMillis);

        reference->setDocument(console->document()->clone(reference));
        reference->setFont(normallyShaped(console->font()));
        reference->resize(console->size());
        reference->show();
        QVERIFY(QTest::qWaitForWindowExposed(reference));
        compareParagraphs(*console->document(), *reference->document(), QString::fromUtf8(name));
        QCOMPARE(layout->documentSize().height(),
                 reference->document()->documentLayout()->documentSize().height());
    }
}

void ConsoleLayoutTest::gameTextIsMeasuredWithoutLayoutInEveryColouring_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("no colour codes")
        << QStringLiteral("Der Drache faucht über die Brücke, und der König grüßt.\r\n");
    QTest::newRow("a few colours")
        << QStringLiteral("Der \x1b[1;32mDrache\x1b[0m faucht über die \x1b[33mBrücke\x1b[0m, und "
                          "der König grüßt.\r\n");
    QTest::newRow("a colour every few words")
        << QStringLiteral("\x1b[31mDer Drache \x1b[32mfaucht über \x1b[1;33mdie Brücke, "
                          "\x1b[36mund der \x1b[0mKönig grüßt.\r\n");
}

// Lines of Latin text that fit the window are measured from their advances, whatever their
// colours: no text of theirs goes through a layout until they are drawn.
void ConsoleLayoutTest::gameTextIsMeasuredWithoutLayoutInEveryColouring()
{
    QFETCH(QString, line);
    constexpr int chunks = 200;
    constexpr int linesPerChunk = 10;
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf")) >= 0);
    console->setFont(consoleFont(13));
    console->resize(900, 300);
    auto* layout = qobject_cast<ConsoleLayout*>(console->document()->documentLayout());
    QVERIFY(layout);
    QString chunk;
    for (int i = 0; i < linesPerChunk; ++i) {
        chunk += line;
    }
    // The first text of a document, and a format the first time it is met, may be laid out.
    console->appendAnsiText(chunk);
    const qint64 before = layout->charactersLaidOut();
    for (int i = 0; i < chunks; ++i) {
        console->appendAnsiText(chunk);
    }
    QCOMPARE(layout->charactersLaidOut() - before, qint64(0));
}

// Cells side by side as Qt lays them out, hits on the cells' own text, and the text after
// the table below it, also after the window changes width.
void ConsoleLayoutTest::tablesAreLaidOutAsTables()
{
    console->setFont(monospaceWithoutShaping());
    console->resize(500, 400);
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console));
    console->appendAnsiText(QStringLiteral("Vor den News\n"));
    // The picture in a cell comes from the console's document, as pictures elsewhere do.
    console->document()->addResource(QTextDocument::ImageResource, coatOfArmsName, coatOfArms());
    console->textCursor().insertHtml(QString::fromUtf8(tableHtml));
    console->appendAnsiText(QStringLiteral("\nNach den News\n"));
    reference->setDocument(console->document()->clone(reference));
    reference->setFont(normallyShaped(console->font()));
    reference->document()->addResource(QTextDocument::ImageResource, coatOfArmsName, coatOfArms());
    reference->show();
    QVERIFY(QTest::qWaitForWindowExposed(reference));
    QAbstractTextDocumentLayout* own = console->document()->documentLayout();
    QAbstractTextDocumentLayout* theirs = reference->document()->documentLayout();
    auto paragraph = [](QTextDocument* document, const char* text) {
        return document->find(QString::fromUtf8(text)).block();
    };

    for (const int width : {500, 300}) {
        console->resize(width, 400);
        reference->resize(width, 400);
        auto* layout = qobject_cast<ConsoleLayout*>(own);
        QTRY_VERIFY_WITH_TIMEOUT(layout->settled(), settleMillis);
        QCoreApplication::processEvents();
        for (const char* cell : {"Links oben", "Karte", " Links unten", "Rechts unten"}) {
            QCOMPARE(own->blockBoundingRect(paragraph(console->document(), cell)),
                     theirs->blockBoundingRect(paragraph(reference->document(), cell)));
        }
        const QRectF left = own->blockBoundingRect(paragraph(console->document(), " Links unten"));
        const QRectF right = own->blockBoundingRect(paragraph(console->document(), "Rechts unten"));
        QCOMPARE(right.top(), left.top());
        QVERIFY(right.left() >= left.right());
        const QTextFrame* table = console->document()->rootFrame()->childFrames().value(0);
        QVERIFY(table);
        const QRectF tableRect = own->frameBoundingRect(const_cast<QTextFrame*>(table));
        QVERIFY(tableRect.contains(left) && tableRect.contains(right));
        QVERIFY(own->blockBoundingRect(paragraph(console->document(), "Nach der Tabelle")).top() >=
                tableRect.bottom());

        // The link, and the text of the other cell, where Qt has them: just after the first
        // letter of each.
        auto afterFirstLetter = [this](const char* text) {
            QTextCursor cursor = reference->document()->find(QString::fromUtf8(text));
            cursor.setPosition(cursor.selectionStart() + 1);
            return reference->cursorRect(cursor).center() - QPoint(2, 0);
        };
        const QPoint onLink = afterFirstLetter("Karte");
        QCOMPARE(reference->anchorAt(onLink), QStringLiteral("https://eldrakar.de/karte"));
        QCOMPARE(console->anchorAt(onLink), QStringLiteral("https://eldrakar.de/karte"));
        QCOMPARE(layout->linkAt(onLink), QStringLiteral("https://eldrakar.de/karte"));
        QCOMPARE(layout->linkAt(afterFirstLetter("Rechts unten")), QString());
        for (const char* text : {" Links unten", "Rechts unten", "Karte"}) {
            QTextCursor ours = console->document()->find(QString::fromUtf8(text));
            QTextCursor theirs = reference->document()->find(QString::fromUtf8(text));
            ours.setPosition(ours.selectionStart() + 2);
            theirs.setPosition(theirs.selectionStart() + 2);
            QCOMPARE(console->cursorRect(ours), reference->cursorRect(theirs));
        }
        const QPoint inCell = afterFirstLetter("Rechts unten");
        QCOMPARE(console->cursorForPosition(inCell).block().text(), QStringLiteral("Rechts unten"));
        QCOMPARE(console->cursorForPosition(inCell).position(),
                 reference->cursorForPosition(inCell).position());
    }
}

void ConsoleLayoutTest::compareWithReference(Content content, const char* step)
{
    auto* layout = qobject_cast<ConsoleLayout*>(console->document()->documentLayout());
    QVERIFY(layout);
    QTRY_VERIFY_WITH_TIMEOUT(layout->settled(), settleMillis);
    QCoreApplication::processEvents();
    QAbstractTextDocumentLayout* own = console->document()->documentLayout();
    QAbstractTextDocumentLayout* theirs = reference->document()->documentLayout();
    QTextBlock expected = reference->document()->firstBlock();
    for (QTextBlock block = console->document()->firstBlock(); block.isValid();
         block = block.next(), expected = expected.next()) {
        QVERIFY2(expected.isValid(), step);
        const QString where = QStringLiteral("%1, paragraph %2 at %3 instead of %4: %5")
                                  .arg(step)
                                  .arg(block.blockNumber())
                                  .arg(own->blockBoundingRect(block).top())
                                  .arg(theirs->blockBoundingRect(expected).top())
                                  .arg(block.text());
        QVERIFY2(own->blockBoundingRect(block).top() == theirs->blockBoundingRect(expected).top(),
                 qPrintable(where));
    }
    QCOMPARE(own->documentSize().height(), theirs->documentSize().height());
    // Qt's layout finishes long documents in the background before the scroll bar knows.
    QTRY_COMPARE(reference->verticalScrollBar()->maximum(),
                 console->verticalScrollBar()->maximum());

    for (const int value : {0, console->verticalScrollBar()->maximum() / 2,
                            console->verticalScrollBar()->maximum()}) {
        console->verticalScrollBar()->setValue(value);
        reference->verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
        // Links are hit where Qt's layout hits them: all over the paragraph that holds the
        // news link, and the edges of its neighbours.
        if (content == Content::News && value == 0) {
            const QTextBlock linked =
                reference->document()->find(QStringLiteral("mehr dazu")).block();
            const QRectF area = theirs->blockBoundingRect(linked).adjusted(-4, -4, 4, 4);
            int hits = 0;
            for (int y = int(area.top()); y < area.bottom(); y += 3) {
                for (int x = 0; x < console->viewport()->width(); x += 3) {
                    const QPoint point(x, y);
                    hits += reference->anchorAt(point).isEmpty() ? 0 : 1;
                    const QPointF inDocument(x, y + value);
                    QVERIFY2(console->anchorAt(point) == reference->anchorAt(point) &&
                                 layout->linkAt(inDocument) == reference->anchorAt(point),
                             qPrintable(
                                 QStringLiteral("%1 at %2,%3: \"%4\" instead of \"%5\"")
                                     .arg(step)
                                     .arg(x)
                                     .arg(y)
                                     .arg(layout->linkAt(inDocument), reference->anchorAt(point))));
                }
            }
            QVERIFY2(hits > 0, step);
        }
        // The text cursor where Qt puts it, in the middle of paragraphs and at their end. The
        // invisible cursor goes by the paragraph's own layout, which Qt shapes as the font says:
        // in the console's font, not where it must be shaped to look right.
        const bool unshapedFont = console->font().styleStrategy() & QFont::PreferNoShaping;
        if (content != Content::Lists) {
            QTextBlock expected = reference->document()->firstBlock();
            for (QTextBlock block = console->document()->firstBlock(); block.isValid();
                 block = block.next(), expected = expected.next()) {
                if (block.blockNumber() % 3 != 0 || block.length() > shortParagraph ||
                    (unshapedFont && holdsCharacterFrom(block.text(), firstMark))) {
                    continue;
                }
                for (const int offset : {block.length() / 2, block.length() - 1}) {
                    QTextCursor ours(console->document());
                    ours.setPosition(block.position() + offset);
                    QTextCursor theirs(reference->document());
                    theirs.setPosition(expected.position() + offset);
                    QVERIFY2(console->cursorRect(ours) == reference->cursorRect(theirs),
                             qPrintable(QStringLiteral("%1, cursor in paragraph %2 at %3: "
                                                       "%4,%5 %6x%7 instead of %8,%9 %10x%11")
                                            .arg(step)
                                            .arg(block.blockNumber())
                                            .arg(offset)
                                            .arg(console->cursorRect(ours).x())
                                            .arg(console->cursorRect(ours).y())
                                            .arg(console->cursorRect(ours).width())
                                            .arg(console->cursorRect(ours).height())
                                            .arg(reference->cursorRect(theirs).x())
                                            .arg(reference->cursorRect(theirs).y())
                                            .arg(reference->cursorRect(theirs).width())
                                            .arg(reference->cursorRect(theirs).height())));
                }
            }
        }
        // List markers and tab stops are drawn a little differently; all else looks the same.
        if (content != Content::Lists) {
            QCOMPARE(console->screen()->grabWindow(console->winId()).toImage(),
                     reference->screen()->grabWindow(reference->winId()).toImage());
        }
    }
}

QTEST_MAIN(ConsoleLayoutTest)
#include "ConsoleLayoutTest.moc"
