/*
 * Feeds text with escape sequences to the console and checks the characters and formats left in
 * its document. The tables say what single codes mean, mostly by the format of one probe
 * character. The last two tests send the same chunks through the console and through StepByStep, a
 * plain second renderer, and compare both documents property by property. StepByStep borrows the
 * console's own SGR routine, so those tests check how text and formats are put together, not what
 * a code means. Chunk order matters throughout, since the format and the bright flag last from one
 * chunk to the next.
 */
#include "console/EscapeSequenceReader.h"
#include "console/QTextConsole.h"
#include "session/IncomingText.h"

#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// What the console keeps of SGR sequences between chunks, which nothing outside it touches.
class RendererState
{
public:
    static bool brightColors(const QTextConsole& console) { return console.brightColors; }
    // The result comes back in the cursor's character format, so the caller has to set the format
    // to start from on the cursor and read it again afterwards.
    static void applySgrCodes(QTextConsole& console, QTextCursor& cursor, const QStringList& codes)
    {
        console.applySgrCodes(cursor, codes);
    }
};

namespace {

const QString esc = QStringLiteral("\x1b");

// Format of the last 'X' in the console: every case below ends its input with one probe character.
QTextCharFormat probeFormat(QTextConsole& console)
{
    // A cursor reports the format of the character before it, hence the position one past the
    // probe: an 'X' at 0 is read from position 1. The index in the plain text serves as document
    // position because a paragraph break counts as one character in both.
    const int probe = console.document()->toPlainText().lastIndexOf(QLatin1Char('X'));
    QTextCursor cursor(console.document());
    cursor.setPosition(probe + 1);
    return cursor.charFormat();
}

// The renderer step by step: one insertion per run of text between sequences, SGR codes applied
// afresh each time, no edit grouping. Its format lasts from chunk to chunk.
class StepByStep : public EscapeSequenceHandler
{
public:
    void appendAnsiText(const QString& text)
    {
        cursor = console.textCursor();
        EscapeSequenceReader(*this).read(text);
        // Text after the last sequence has no further sequence to push it out. Left in the run, it
        // would slip into the next chunk and land below HTML that was appended after it.
        insertRun();
    }

    // On a paragraph of its own above the line at the end, which goes on below it.
    void appendHtml(const QString& html)
    {
        // The new block is inserted at the start of the last line, which moves that line's text
        // down and leaves an empty paragraph above for the HTML. The open line's formats are
        // handed on, so the split itself changes neither paragraph. The local cursor keeps the
        // member one out of this.
        const QTextBlock open = console.document()->lastBlock();
        QTextCursor cursor(open);
        cursor.insertBlock(open.blockFormat(), open.charFormat());
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.insertHtml(html);
    }

    QTextConsole console;

private:
    void print(QStringView text) override { run += text.toString(); }
    // The first character decides for the whole control, which then joins the run in its place
    // between the letters; the others vanish without ending the run.
    void execute(QStringView control) override
    {
        if (isShownControl(control.front())) {
            print(control);
        }
    }
    void csiDispatch(QStringView parameters, QStringView intermediates, QChar final) override
    {
        // SGR is the final 'm' without intermediates. Parameters that begin with '<', '=', '>' or
        // '?' mark a private sequence, which may end in 'm' too but sets no colours; digits and
        // ';' sort below '<' and pass.
        if (final == QLatin1Char('m') && intermediates.isEmpty() &&
            (parameters.isEmpty() || parameters.front() < QLatin1Char('<'))) {
            // The waiting text goes in first, still in the old format; after the codes it would
            // take the new one. The codes then build on the format so far, so an underline set
            // earlier outlasts a later colour.
            insertRun();
            cursor.setCharFormat(current);
            // Splitting keeps empty parts: no parameter at all arrives as one empty code and ";"
            // as two, which the routine has to treat as resets.
            RendererState::applySgrCodes(console, cursor,
                                         parameters.toString().split(QLatin1Char(';')));
            current = cursor.charFormat();
        }
    }
    void escDispatch(QStringView, QChar) override {}
    void oscDispatch(QStringView) override {}
    void dcsDispatch(QStringView, QStringView, QChar, QStringView) override {}

    void insertRun()
    {
        if (!run.isEmpty()) {
            cursor.insertText(run, current);
            run.clear();
        }
    }

    QTextCursor cursor;
    // Starts without any property, as text before the first sequence must have no format of its
    // own.
    QTextCharFormat current;
    QString run;
};

// Every paragraph and fragment with all format properties, for comparing two documents.
QStringList describe(const QTextDocument& document)
{
    QStringList lines;
    auto properties = [](const QTextFormat& format) {
        QStringList parts;
        // The map is sorted by property number, so equal formats give equal strings whatever order
        // their properties were set in.
        const QMap<int, QVariant> map = format.properties();
        for (auto it = map.begin(); it != map.end(); ++it) {
            QString value;
            QDebug(&value).nospace() << it.value();
            parts << QString::number(it.key()) + '=' + value;
        }
        return parts.join(QLatin1Char(' '));
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The paragraph's own character format is listed as well: an empty paragraph has no
        // fragments, and a difference there would otherwise go unseen.
        lines << "block " + properties(block.blockFormat()) + " | " +
                     properties(block.charFormat());
        // A fragment is a stretch of one format within a paragraph, however many insertions wrote
        // it. One long insertion and three short ones of the same format therefore describe alike.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            lines << "  '" + it.fragment().text() + "' " + properties(it.fragment().charFormat());
        }
    }
    return lines;
}

QString randomFlood(QRandomGenerator& random)
{
    // Openings and endings are separate pieces, so chance decides whether a title or device
    // control string is ever ended, cancelled by \x18 or broken into by another escape. "\x1b[31"
    // followed by "x", for example, makes a sequence that ends in 'x' and sets no colour.
    static const QStringList pieces = {"Drache",
                                       " ",
                                       "Grüße",
                                       "ß",
                                       "\n",
                                       "\r\n",
                                       "\r",
                                       "x",
                                       "\x1b[",
                                       "\x1b[m",
                                       "\x1b[2J",
                                       "\x1b[31",
                                       "\x1b",
                                       "\x1b[?25l",
                                       "\x1b[1;",
                                       "\x1b[\x1b[32m",
                                       "\x1b]0;Titel\a",
                                       "\x1b]2;",
                                       "\x1b\\",
                                       "\x1bP1$r",
                                       "\a",
                                       "\x1b(B",
                                       "\x18"};
    // Beside ordinary codes stand colours that lack their number, like "38;5", a palette index
    // above 255, numbers too large for an int, and zeros that belong to a colour and are no reset.
    static const QStringList parameters = {
        "0", "1", "4", "22", "24", "31", "1;32", "0;36", "44", "1;40", "", ";", "38;5;196",
        "38;5;1", "38;2;0;0;0", "031", "7", "27", "39;49", "91;104", "31;7;39", "0;0", "4;0;35",
        "99999999999;33", "1;31;0", "37;47;4", "22;34", "38;5;110", "48;2;1;2;3", "38;5",
        "1;48;5;300;4",
        // around the longest parameter strings whose effect is remembered
        "1;1;1;1;1;1;1;1;4", "1;1;1;1;1;1;1;1;44", "38;2;255;255;255;1;31", "0000000000000000031"};
    QString flood;
    for (int i = 0; i < 400; ++i) {
        // One piece in three is a complete SGR sequence, so that formats change often between the
        // fragments of text. The generator comes from the caller, and the same seed gives the same
        // flood again.
        if (random.bounded(3) == 0) {
            flood += "\x1b[" + parameters.at(random.bounded(parameters.size())) + 'm';
        } else {
            flood += pieces.at(random.bounded(pieces.size()));
        }
    }
    return flood;
}

} // namespace

class AnsiRendererTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each check once for every row that the slot of the same name with _data adds.
    void sgrSequencesSetTheFormatOfTheFollowingText_data();
    void sgrSequencesSetTheFormatOfTheFollowingText();
    void textThatIsNoSgrSequenceAppearsLiterally_data();
    void textThatIsNoSgrSequenceAppearsLiterally();
    void inverseSwapsTheColoursShown_data();
    void inverseSwapsTheColoursShown();
    void colouredRunsKeepTheirOwnFormats();
    void everyTrueColourOfAGradientIsShown();
    void aCutSequenceComesOutAsTextBeforeTheClientsOwnText();
    void rendererNeitherMovesTheConsoleCursorAwayFromTheEndNorScrolls();
    void floodsLeaveTheSameDocumentAsRenderingStepByStep();
    void repeatedLinesLeaveTheSameDocumentAsRenderingStepByStep_data();
    void repeatedLinesLeaveTheSameDocumentAsRenderingStepByStep();
};

void AnsiRendererTest::sgrSequencesSetTheFormatOfTheFollowingText_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QColor>("foreground"); // invalid: no foreground property
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("underline"); // -1: no underline property
    QTest::addColumn<int>("weight");    // -1: no weight property
    QTest::addColumn<bool>("bright");

    const QColor none;
    // Absent and switched off are different results: a format that never met an underline code has
    // no such property, while 24 or a reset leaves one that says no underline.
    const int unset = -1;
    const int noLine = QTextCharFormat::NoUnderline;
    const int single = QTextCharFormat::SingleUnderline;
    auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

    row("plain text has no own format")
        << QStringList{"X"} << none << none << unset << unset << false;
    // Codes count from left to right. The flag set by 1 is already on when 31 is read, so red
    // comes out as 255, 85, 85 and not as 187, 0, 0.
    row("bold then red is bright red")
        << QStringList{esc + "[1;31mX"} << QColor(255, 85, 85) << none << unset << unset << true;
    // Here red is chosen before the flag is set, and the flag does not recolour what was chosen;
    // it only waits for the next colour.
    row("red then bold is normal red")
        << QStringList{esc + "[31;1mX"} << QColor(187, 0, 0) << none << unset << unset << true;
    row("bright flag from an earlier chunk")
        << QStringList{esc + "[1m", esc + "[32mX"} << QColor(85, 255, 85) << none << unset << unset
        << true;
    row("bright flag applies to backgrounds")
        << QStringList{esc + "[1;40mX"} << none << QColor(85, 85, 85) << unset << unset << true;
    row("all eight normal foregrounds, last wins")
        << QStringList{esc + "[30;31;32;33;34;35;36;37mX"} << QColor(187, 187, 187) << none << unset
        << unset << false;
    row("normal background") << QStringList{esc + "[46mX"} << none << QColor(0, 187, 187) << unset
                             << unset << false;
    row("22 ends bright colours") << QStringList{esc + "[1;22;34mX"} << QColor(0, 0, 187) << none
                                  << unset << unset << false;
    row("underline on") << QStringList{esc + "[4mX"} << none << none << single << unset << false;
    row("underline off") << QStringList{esc + "[4;24mX"} << none << none << noLine << unset
                         << false;
    // A reset removes the colour properties but writes weight 50, the normal weight of Qt 5, and
    // an explicit missing underline. The earlier 1 sets no weight; it shows in the colours alone.
    row("reset clears colours, sets normal weight and no underline")
        << QStringList{esc + "[1;31;44;4mA" + esc + "[0mX"} << none << none << noLine << 50
        << false;
    row("reset then colour in one sequence")
        << QStringList{esc + "[1;33;0;35mX"} << QColor(187, 0, 187) << none << noLine << 50
        << false;
    row("no parameter is a reset")
        << QStringList{esc + "[1;31;4mA" + esc + "[mX"} << none << none << noLine << 50 << false;
    row("empty parameters are resets")
        << QStringList{esc + "[31mA" + esc + "[;mX"} << none << none << noLine << 50 << false;
    row("39 and 49 are the theme's colours") << QStringList{esc + "[31;44mA" + esc + "[39;49mX"}
                                             << none << none << unset << unset << false;
    row("a colour after 39") << QStringList{esc + "[39;33mX"} << QColor(187, 187, 0) << none
                             << unset << unset << false;
    row("bright colours without the flag") << QStringList{esc + "[91;104mX"} << QColor(255, 85, 85)
                                           << QColor(85, 85, 255) << unset << unset << false;
    row("bright colours at the ends of their ranges")
        << QStringList{esc + "[90;107mX"} << QColor(85, 85, 85) << QColor(255, 255, 255) << unset
        << unset << false;
    // Index 1 is the normal red of code 31 and index 12 the bright blue of code 104, here without
    // the flag.
    row("palette colours 0 to 15 are the sixteen colours")
        << QStringList{esc + "[38;5;1;48;5;12mX"} << QColor(187, 0, 0) << QColor(85, 85, 255)
        << unset << unset << false;
    row("palette colours ignore the bright flag")
        << QStringList{esc + "[1;38;5;3mX"} << QColor(187, 187, 0) << none << unset << unset
        << true;
    // The cube begins at 16 and counts 36 for a step of red, 6 for green and 1 for blue, each from
    // 0 to 5: 231 is 16 + 5 * 36 + 5 * 6 + 5, white.
    row("palette cube, first and last")
        << QStringList{esc + "[38;5;16;48;5;231mX"} << QColor(0, 0, 0) << QColor(255, 255, 255)
        << unset << unset << false;
    // 110 - 16 = 94 = 2 * 36 + 3 * 6 + 4. The steps stand for 0, 95, 135, 175, 215 and 255, so 2,
    // 3 and 4 give 0x87, 0xaf and 0xd7. 196 - 16 = 180 is five steps of red alone.
    row("palette cube inside") << QStringList{esc + "[38;5;110;48;5;196mX"}
                               << QColor(0x87, 0xaf, 0xd7) << QColor(255, 0, 0) << unset << unset
                               << false;
    // The 24 greys start at 8 and rise by 10: 255 is the last, 8 + 23 * 10 = 238.
    row("palette greys") << QStringList{esc + "[38;5;232;48;5;255mX"} << QColor(8, 8, 8)
                         << QColor(238, 238, 238) << unset << unset << false;
    row("codes after a palette colour count again")
        << QStringList{esc + "[38;5;196;1;32mX"} << QColor(85, 255, 85) << none << unset << unset
        << true;
    // Were the three zeros read as codes, they would reset the format: the flag would be off and a
    // weight of 50 would appear.
    row("true colour, zeros are no resets")
        << QStringList{esc + "[1;31mA" + esc + "[38;2;0;0;0;48;2;10;20;30mX"} << QColor(0, 0, 0)
        << QColor(10, 20, 30) << unset << unset << true;
    // 256 and 300 exceed 255, so neither colour is set, yet all their parameters are skipped. If
    // the 1 after 300 were read as a code, the flag would be on and the 31 would give the bright
    // red.
    row("out-of-range colour parameters are used up")
        << QStringList{esc + "[38;5;256;38;2;1;300;1;31mX"} << QColor(187, 0, 0) << none << unset
        << unset << false;
    // The blue part is missing. The two 1s must not count as codes either, which would turn the
    // flag on.
    row("incomplete colour changes nothing")
        << QStringList{esc + "[31mA" + esc + "[48;2;1;1mX"} << QColor(187, 0, 0) << none << unset
        << unset << false;
    row("unknown colour selector")
        << QStringList{esc + "[38;9;32mX"} << QColor(0, 187, 0) << none << unset << unset << false;
    row("leading zeros parse") << QStringList{esc + "[031mX"} << QColor(187, 0, 0) << none << unset
                               << unset << false;
    row("an oversized number is skipped") << QStringList{esc + "[99999999999;32mX"}
                                          << QColor(0, 187, 0) << none << unset << unset << false;
    // 98 and 108 lie just past the bright colours, which end at 97 and 107.
    row("unsupported codes are ignored") << QStringList{esc + "[31mA" + esc + "[2;3;5;8;98;108mX"}
                                         << QColor(187, 0, 0) << none << unset << unset << false;
    row("other sequences between change nothing")
        << QStringList{esc + "[1;31mA" + esc + "[2J" + esc + "]0;Titel\a" + esc + "[?25lX"}
        << QColor(255, 85, 85) << none << unset << unset << true;
    row("colour carries over a line break")
        << QStringList{esc + "[36mA\nX"} << QColor(0, 187, 187) << none << unset << unset << false;
    row("colour carries to the next chunk through its text")
        << QStringList{esc + "[33mA", "X"} << QColor(187, 187, 0) << none << unset << unset
        << false;
    // No text follows the second sequence in its chunk, so its format cannot be picked up from the
    // last character and has to be kept apart.
    row("a sequence ending a chunk colours the next chunk")
        << QStringList{esc + "[31mA" + esc + "[32;4m", "X"} << QColor(0, 187, 0) << none << single
        << unset << false;
    row("a reset ending a chunk holds in the next")
        << QStringList{esc + "[31mA\n", esc + "[0m", "X"} << none << none << noLine << 50 << false;
}

void AnsiRendererTest::sgrSequencesSetTheFormatOfTheFollowingText()
{
    QFETCH(QStringList, chunks);
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(int, underline);
    QFETCH(int, weight);
    QFETCH(bool, bright);

    QTextConsole console;
    for (const QString& chunk : chunks) {
        console.appendAnsiText(chunk);
    }
    const QTextCharFormat format = probeFormat(console);

    // Presence is checked apart from the value, because an unset brush reads back as black and
    // could pass for a colour that was set.
    QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), foreground.isValid());
    if (foreground.isValid()) {
        QCOMPARE(format.foreground().style(), Qt::SolidPattern);
        QCOMPARE(format.foreground().color(), foreground);
    }
    QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), background.isValid());
    if (background.isValid()) {
        QCOMPARE(format.background().style(), Qt::SolidPattern);
        QCOMPARE(format.background().color(), background);
    }
    QCOMPARE(format.hasProperty(QTextFormat::TextUnderlineStyle), underline != -1);
    if (underline != -1) {
        QCOMPARE(int(format.underlineStyle()), underline);
    }
    QCOMPARE(format.hasProperty(QTextFormat::FontWeight), weight != -1);
    if (weight != -1) {
        QCOMPARE(format.fontWeight(), weight);
    }
    // The flag leaves no trace in the format of the probe when no colour follows it, so it is read
    // from the console itself.
    QCOMPARE(RendererState::brightColors(console), bright);
}

void AnsiRendererTest::textThatIsNoSgrSequenceAppearsLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("cursor movement") << esc + "[2;5Htext"
                                     << "text";
    QTest::newRow("erase display and line, home") << esc + "[2J" + esc + "[K" + esc + "[Htext"
                                                  << "text";
    QTest::newRow("private mode") << esc + "[?25ltext"
                                  << "text";
    QTest::newRow("window title") << esc + "]0;Eldrakar\atext" + esc + "]2;x" + esc + "\\"
                                  << "text";
    // Each of these strings is swallowed up to its ESC backslash, the "0m" in the first included;
    // only the four letters between them remain.
    QTest::newRow("device control, SOS, PM, APC")
        << esc + "P1$r0m" + esc + "\\t" + esc + "Xa" + esc + "\\e" + esc + "^b" + esc + "\\x" +
               esc + "_c" + esc + "\\t"
        << "text";
    // ESC ( takes the B after it as part of the escape, while ESC = is complete with two
    // characters.
    QTest::newRow("character set and keypad escapes") << esc + "(Bte" + esc + "=xt"
                                                      << "text";
    QTest::newRow("a bell and a backspace show nothing") << "te\axt\b"
                                                         << "text";
    // ESC and the 3 make a complete two-character escape, so only those two go.
    QTest::newRow("no bracket") << esc + "31mtext"
                                << "1mtext";
    QTest::newRow("unterminated") << esc + "[31" << esc + "[31";
    QTest::newRow("escape at the end") << "text" + esc << "text" + esc;
    QTest::newRow("escape and bracket") << esc + "[" << esc + "[";
    QTest::newRow("window title without its end") << esc + "]0;Tit" << esc + "]0;Tit";
    QTest::newRow("markup is not interpreted")
        << QStringLiteral("<b>fett</b> &amp; <a href=\"x\">y</a>")
        << QStringLiteral("<b>fett</b> &amp; <a href=\"x\">y</a>");
    QTest::newRow("umlauts") << QStringLiteral("Grüße aus Älvdal, Straße")
                             << QStringLiteral("Grüße aus Älvdal, Straße");
}

// Sequences other than SGR show nothing; what is no sequence, or the start of one that the
// chunk ends before it ends, shows as it is.
void AnsiRendererTest::textThatIsNoSgrSequenceAppearsLiterally()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    QTextConsole console;
    console.appendAnsiText(text);
    // Shown at once, and the next chunk does not make a sequence of it.
    console.appendAnsiText(QStringLiteral("|"));

    QCOMPARE(console.document()->toPlainText(), shown + "|");
    QCOMPARE(console.document()->blockCount(), 1);
    QTextBlock::iterator fragments = console.document()->firstBlock().begin();
    QVERIFY(!fragments.atEnd());
    // The literal text must also be unformatted: a cut "[31" shows but does not colour. Being of
    // one format, it forms a single fragment with the "|" added after it.
    QVERIFY(!fragments.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY((++fragments).atEnd());
}

// Inverse text shows its colours swapped, the theme's where it has none; they change back with
// 27, and colours given while inverse take the swapped places.
void AnsiRendererTest::inverseSwapsTheColoursShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    const QColor none;
    const QColor themeForeground(0x10, 0x20, 0x30);
    const QColor themeBackground(0x40, 0x50, 0x60);
    // Red on blue turns into blue on red: the foreground shown is the 187 of blue.
    QTest::newRow("own colours") << esc + "[31;44;7mX" << QColor(0, 0, 187) << QColor(187, 0, 0);
    QTest::newRow("the theme's colours") << esc + "[7mX" << themeBackground << themeForeground;
    // The green is meant as foreground and so fills the background shown; the foreground shown
    // stays the theme's background, since no own background was given.
    QTest::newRow("a colour given while inverse")
        << esc + "[7mA" + esc + "[32mX" << themeBackground << QColor(0, 187, 0);
    // 49 drops the blue, which was shown as the foreground, and the theme's background takes that
    // place.
    QTest::newRow("the theme's colour given while inverse")
        << esc + "[31;44;7mA" + esc + "[49mX" << themeBackground << QColor(187, 0, 0);
    QTest::newRow("back with 27") << esc + "[31;7mA" + esc + "[27mX" << QColor(187, 0, 0) << none;
    QTest::newRow("back with a reset") << esc + "[31;7mA" + esc + "[0mX" << none << none;
    // Inverse is a state and not a toggle: a second swap would bring yellow back to the
    // foreground.
    QTest::newRow("twice on is on")
        << esc + "[33;7mA" + esc + "[7mX" << themeBackground << QColor(187, 187, 0);
}

void AnsiRendererTest::inverseSwapsTheColoursShown()
{
    QFETCH(QString, text);
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    QTextConsole console;
    console.setStyleSheet(QStringLiteral("color: #102030; background-color: #405060;"));
    // A style sheet's colours reach the palette when the widget is polished, which Qt otherwise
    // does before it is first shown. This console is never shown, and the inverse rows depend on
    // those colours.
    console.ensurePolished();
    console.appendAnsiText(text);
    const QTextCharFormat format = probeFormat(console);

    QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), foreground.isValid());
    if (foreground.isValid()) {
        QCOMPARE(format.foreground().color(), foreground);
    }
    QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), background.isValid());
    if (background.isValid()) {
        QCOMPARE(format.background().color(), background);
    }
}

// The whole document, fragment by fragment: what each run of text looks like.
void AnsiRendererTest::colouredRunsKeepTheirOwnFormats()
{
    QTextConsole console;
    // The reset ends the bright flag along with the red, so the 34 in the next chunk gives the
    // normal blue 0, 0, 187. The underline and green background stay open at the line break and
    // run on into the next chunk.
    console.appendAnsiText(esc + "[1;31mrot" + esc + "[0m normal " + esc + "[4;42mgrün\r\n");
    console.appendAnsiText(QStringLiteral("weiter") + esc + "[24m ohne\n" + esc + "[0;34mblau");

    struct Run
    {
        QString text;
        QColor foreground;
        QColor background;
        bool underlined;
    };
    // "grün" and "weiter" look the same but are two entries, because fragments end with their
    // paragraph. " ohne" loses the underline alone, and "blau" loses the background to the 0
    // before its 34.
    const QVector<Run> expected = {
        {"rot", QColor(255, 85, 85), QColor(), false},
        {" normal ", QColor(), QColor(), false},
        {"grün", QColor(), QColor(0, 187, 0), true},
        {"weiter", QColor(), QColor(0, 187, 0), true},
        {" ohne", QColor(), QColor(0, 187, 0), false},
        {"blau", QColor(0, 0, 187), QColor(), false},
    };
    QVector<Run> actual;
    for (QTextBlock block = console.document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            // An underline that is absent and one explicitly switched off both count as not
            // underlined here.
            const QTextCharFormat format = it.fragment().charFormat();
            actual.append(
                {it.fragment().text(),
                 format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                  : QColor(),
                 format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color()
                                                                  : QColor(),
                 format.underlineStyle() == QTextCharFormat::SingleUnderline});
        }
    }
    // The sizes are compared first and a mismatch ends the test, so the loop below stays within
    // both lists.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].text, expected[i].text);
        QCOMPARE(actual[i].foreground, expected[i].foreground);
        QCOMPARE(actual[i].background, expected[i].background);
        QCOMPARE(actual[i].underlined, expected[i].underlined);
    }
}

void AnsiRendererTest::aCutSequenceComesOutAsTextBeforeTheClientsOwnText()
{
    QTextConsole console;
    IncomingText incoming;
    // The chunk ends inside a sequence. take() gives out "Kampf" and holds back ESC, "[" and "3",
    // which the next chunk might have completed; flush() then gives them out as they are.
    const QByteArray cut("Kampf\x1b[3");
    console.appendAnsiText(incoming.take(cut.constData(), cut.size()));
    QCOMPARE(console.toPlainText(), QStringLiteral("Kampf"));
    // As at the end of a connection: what waits goes out before the client's own text.
    console.appendAnsiText(incoming.flush());
    console.appendPlainText(QStringLiteral("\n<Vexto> Verbindung getrennt"));
    QCOMPARE(console.toPlainText(), "Kampf" + esc + "[3\n<Vexto> Verbindung getrennt");
}

// Thousands of formats, foreground and background apart and mixed with a reset: each
// character keeps its own colours.
void AnsiRendererTest::everyTrueColourOfAGradientIsShown()
{
    QTextConsole console;
    const int steps = 4000;
    QString gradient;
    for (int i = 0; i < steps; ++i) {
        // For i = 1000 the remainder is 232 and the quotient 3: foreground 232, 3, 0 and
        // background 0, 23, 232. Remainder and quotient together differ for each of the 4000
        // steps, so no two of them share a format.
        gradient += esc + QStringLiteral("[38;2;%1;%2;0;48;2;0;%3;%1m#")
                              .arg(i % 256)
                              .arg(i / 256)
                              .arg(255 - i % 256);
        if (i % 1000 == 999) {
            gradient += esc + "[0m\n";
        }
    }
    // The second pass brings the same sequences again, when the console has already met them;
    // remembered formats must not be mixed up among so many.
    console.appendAnsiText(gradient);
    console.appendAnsiText(gradient);

    const QString text = console.toPlainText();
    QTextCursor cursor(console.document());
    int shown = 0;
    for (int at = text.indexOf(QLatin1Char('#')); at >= 0;
         at = text.indexOf(QLatin1Char('#'), at + 1), ++shown) {
        // The second pass repeats the colours from the start, so mark 4000 is compared with step 0
        // again.
        const int i = shown % steps;
        cursor.setPosition(at + 1);
        const QTextCharFormat format = cursor.charFormat();
        QCOMPARE(format.foreground().color(), QColor(i % 256, i / 256, 0));
        QCOMPARE(format.background().color(), QColor(0, 255 - i % 256, i % 256));
    }
    // The loop checks just the marks it finds; the count makes sure that none was lost.
    QCOMPARE(shown, 2 * steps);
}

void AnsiRendererTest::rendererNeitherMovesTheConsoleCursorAwayFromTheEndNorScrolls()
{
    QTextConsole console;
    console.resize(300, 120);
    // The scroll bar's range follows from the layout in a visible window, which at 120 pixels is
    // too low for 50 lines.
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    for (int i = 0; i < 50; ++i) {
        console.appendAnsiText(esc + "[3" + QString::number(i % 8) + "mZeile " +
                               QString::number(i) + "\n");
    }
    // Work that was put off to the event loop, a late scroll for instance, gets its chance before
    // the bar is read.
    QCoreApplication::processEvents();

    // Without a range to scroll in, a value of 0 would prove nothing.
    QVERIFY(console.verticalScrollBar()->maximum() > 0);
    QCOMPARE(console.verticalScrollBar()->value(), 0);
    // The character count includes the separator that ends the last paragraph, so the last
    // position is one less.
    QCOMPARE(console.textCursor().position(), console.document()->characterCount() - 1);
    QVERIFY(!console.textCursor().hasSelection());
}

// Random floods cut into random chunks and read as from the network, between text that other
// writers insert: the renderer must leave exactly the formats that the plain step-by-step
// algorithm leaves.
void AnsiRendererTest::floodsLeaveTheSameDocumentAsRenderingStepByStep()
{
    const QStringList otherWriters = {"<b>fett</b>", "<a href=\"https://x.test/\">Link</a>",
                                      "<img src=\"none.png\">",
                                      "<span style=\"color:#123456\">n</span>"};
    for (quint32 seed = 1; seed <= 40; ++seed) {
        // One generator makes the flood, the cuts and the choice of HTML, in this order. The seed
        // alone thus repeats a whole failing run, which is why the message below names it.
        QRandomGenerator random(seed);
        QTextConsole rendered;
        StepByStep stepByStep;
        // A single reader serves both renderers: they get the same text in the same portions, and
        // a difference can only come from the rendering.
        IncomingText incoming;
        const auto append = [&](const QString& text) {
            rendered.appendAnsiText(text);
            stepByStep.appendAnsiText(text);
        };
        const QString flood = randomFlood(random);
        for (int pos = 0; pos < flood.size();) {
            // Cuts come after 1 to 60 characters and fall inside sequences as well as between
            // them. The last piece is simply shorter, and the position then passes the end and
            // stops the loop.
            const int length = 1 + random.bounded(60);
            const QByteArray chunk = flood.mid(pos, length).toUtf8();
            append(incoming.take(chunk.constData(), chunk.size()));
            pos += length;
            if (random.bounded(25) == 0) {
                // What waits in the reader goes in as text before the other writer's.
                append(incoming.flush());
                const QString html = otherWriters.at(random.bounded(otherWriters.size()));
                rendered.appendHtml(html);
                stepByStep.appendHtml(html);
            }
            // The description of a document does not contain the flag, so it is compared after
            // every chunk, while the cause of a difference is still near.
            QCOMPARE(RendererState::brightColors(rendered),
                     RendererState::brightColors(stepByStep.console));
        }
        // A sequence cut off by the end of the flood still waits in the reader and has to be in
        // both documents before they are described.
        append(incoming.flush());
        const QStringList expected = describe(*stepByStep.console.document());
        const QStringList actual = describe(*rendered.document());
        // Lines are compared before the number of lines, so that a failure shows the first place
        // where the documents part and not merely two counts.
        for (int i = 0; i < qMin(actual.size(), expected.size()); ++i) {
            QVERIFY2(actual.at(i) == expected.at(i),
                     qPrintable(QStringLiteral("seed %1, line %2:\n  %3\n  %4")
                                    .arg(seed)
                                    .arg(i)
                                    .arg(actual.at(i), expected.at(i))));
        }
        QCOMPARE(actual.size(), expected.size());
    }
}

// Lines that repeat, as in a flood: from the second one on the renderer knows each sequence's
// effect, and a reset right after a line break has to reach the paragraph that break opened.
void AnsiRendererTest::repeatedLinesLeaveTheSameDocumentAsRenderingStepByStep_data()
{
    QTest::addColumn<QString>("line");
    const QString esc = QStringLiteral("\x1b");
    QTest::newRow("LF") << esc + "[1;31;4mRot\nGrau " + esc + "[0mweiter " + esc + "[33m";
    QTest::newRow("CR LF") << esc + "[31mRot\r\nGrau " + esc + "[0;36mweiter";
    QTest::newRow("lone CR") << esc + "[4;32mGrün\rGrau " + esc + "[0m";
    // No text stands between the break and the reset: the new paragraph is still empty when the
    // format changes.
    QTest::newRow("break just before the reset") << esc + "[44mBlau\n" + esc + "[0mweiter";
    // The run before the reset spans three paragraphs, and D joins the last of them.
    QTest::newRow("two breaks in one run") << esc + "[35mA\nB\nC" + esc + "[0mD";
    // The second reset meets a paragraph that has already had one, with a new colour in between.
    QTest::newRow("reset twice in a paragraph")
        << esc + "[31mA\nB" + esc + "[0mC" + esc + "[32mD" + esc + "[0mE";
}

void AnsiRendererTest::repeatedLinesLeaveTheSameDocumentAsRenderingStepByStep()
{
    QFETCH(QString, line);
    QTextConsole rendered;
    StepByStep stepByStep;
    // The lines do not end in a break, so each repetition goes on in the paragraph where the one
    // before stopped, under the format and flag it left behind.
    for (int i = 0; i < 3; ++i) {
        rendered.appendAnsiText(line);
        stepByStep.appendAnsiText(line);
    }
    QCOMPARE(describe(*rendered.document()), describe(*stepByStep.console.document()));
}

QTEST_MAIN(AnsiRendererTest)
#include "AnsiRendererTest.moc"
