#include "console/TextShaping.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

namespace {

QFont consoleFont(QFont::StyleStrategy strategy)
{
    QFont font(QStringLiteral("Consolas"), 13, 1, false);
    font.setStyleStrategy(strategy);
    font.setKerning(false);
    return font;
}

// The glyphs the toolkit draws the text in, font by font in no particular order.
QStringList glyphsOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        QString described = run.rawFont().familyName() + QLatin1Char(':');
        const QVector<quint32> indexes = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (int i = 0; i < indexes.size(); ++i) {
            described += QStringLiteral(" %1@%2,%3")
                             .arg(indexes[i])
                             .arg(positions[i].x())
                             .arg(positions[i].y());
        }
        glyphs << described;
    }
    glyphs.sort();
    return glyphs;
}

// Whether some font at hand draws every character of the text: where none does, shaped and
// unshaped both show the missing-glyph box, and neither can look wrong.
bool fontsDrawAll(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (run.glyphIndexes().contains(0)) {
            return false;
        }
    }
    return true;
}

} // namespace

class TextShapingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textIsShapedWhereShapingChangesIt_data();
    void textIsShapedWhereShapingChangesIt();
};

void TextShapingTest::initTestCase()
{
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf")) >= 0);
}

void TextShapingTest::textIsShapedWhereShapingChangesIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shaped");
    // Drawn in other glyphs than shaping gives, in the console's font and its stand-ins on the
    // build machine.
    QTest::addColumn<bool>("wrongUnshaped");
    QTest::newRow("German") << QStringLiteral("Der König grüßt über die Straße.") << false << false;
    QTest::newRow("Latin extended, Greek, Cyrillic")
        << QStringLiteral("ǆungla ŋ Ω Привет ɂ") << false << false;
    QTest::newRow("Chinese, Japanese, Korean syllables")
        << QStringLiteral("龍の巣 火龍 カタカナ 한국어") << false << false;
    QTest::newRow("lone emoji and signs") << QStringLiteral("🐉 € ✓ ©") << false << false;
    QTest::newRow("decomposed umlaut") << QStringLiteral("Ko\u0308nig") << true << true;
    QTest::newRow("accent after a space") << QStringLiteral("a \u0301") << true << false;
    QTest::newRow("skin tone") << QStringLiteral("👍🏽") << true << true;
    QTest::newRow("joined family") << QStringLiteral("👨\u200d👩\u200d👧") << true << true;
    QTest::newRow("emoji presentation") << QStringLiteral("\u2764\ufe0f") << true << true;
    QTest::newRow("flags") << QStringLiteral("🇩🇪🇦🇹") << true << true;
    QTest::newRow("flag of a region")
        << QStringLiteral("🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")
        << true << true;
    QTest::newRow("Arabic") << QStringLiteral("مرحبا") << true << true;
    QTest::newRow("Hebrew with points") << QStringLiteral("שָׁלוֹם") << true << true;
    // The toolkit shapes some scripts in any font; others wait for fonts that join them.
    QTest::newRow("Devanagari") << QStringLiteral("नमस्ते") << true << false;
    QTest::newRow("Thai") << QStringLiteral("สวัสดี") << true << false;
    QTest::newRow("Hangul letters that join")
        << QStringLiteral("\u1100\u1161\u11a8") << true << false;
}

// Text left unshaped must come out in the glyphs that shaping gives it, and what looks wrong
// unshaped is shaped.
void TextShapingTest::textIsShapedWhereShapingChangesIt()
{
    QFETCH(QString, text);
    QFETCH(bool, shaped);
    QFETCH(bool, wrongUnshaped);
    QCOMPARE(TextShaping::neededFor(text), shaped);
    const bool same = glyphsOf(text, consoleFont(QFont::PreferNoShaping)) ==
                      glyphsOf(text, consoleFont(QFont::PreferDefault));
    QVERIFY2(shaped || same, "left unshaped, but shaping changes it");
    if (wrongUnshaped && same && !fontsDrawAll(text, consoleFont(QFont::PreferDefault))) {
        QSKIP("no font on this machine draws these characters");
    }
    QVERIFY2(!wrongUnshaped || !same, "unshaped, it should look wrong here");
}

QTEST_MAIN(TextShapingTest)
#include "TextShapingTest.moc"
