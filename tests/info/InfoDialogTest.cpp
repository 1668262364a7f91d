/*
 * Examines the Info dialog from outside, by the object names of its children, its style sheets and
 * its reaction to keys and clicks. The font is loaded once for the whole run, and the settings are
 * reset before each row. A test that cares about colours writes the mode first and shows the
 * dialog afterwards, because the look is expected to follow the settings at each show.
 */
#include "DialogFixture.h"

#include "info/Info.h"
#include "themes/Themes.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

class InfoDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void theDialogShowsLogoCreditsAndVersionInCarolingia();
    void everyThemeColoursTheDialogAndItsCloseButtonAtTheNextShow_data();
    void everyThemeColoursTheDialogAndItsCloseButtonAtTheNextShow();
    void aModeOutsideTheThemesLeavesTheDefaultLook();
    void escapeOrTheCloseButtonClosesTheDialog_data();
    void escapeOrTheCloseButtonClosesTheDialog();
    void otherKeysReachingTheDialogAreSwallowed_data();
    void otherKeysReachingTheDialogAreSwallowed();
};

void InfoDialogTest::initTestCase()
{
    // addApplicationFont() returns -1 on failure. The check matters because font().family()
    // returns the requested name even when another font takes its place.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/carolingia.ttf")) >= 0);
}

void InfoDialogTest::init()
{
    resetSettingsFile();
}

void InfoDialogTest::theDialogShowsLogoCreditsAndVersionInCarolingia()
{
    Info info;
    QVERIFY(info.windowFlags() & Qt::WindowStaysOnTopHint);
    // The credits must fit: a longer text would stretch the dialog past its size.
    info.show();
    QCOMPARE(info.size(), QSize(626, 736));

    auto* logo = info.findChild<QLabel*>(QStringLiteral("lblLogo"));
    // findChild() returns null for an unknown name, so the pointer is tested before the pixmap.
    QVERIFY(logo && !logo->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(logo->hasScaledContents());

    auto* credits = info.findChild<QLabel*>(QStringLiteral("lblC"));
    QVERIFY(credits);
    // The build description: system-architecture, then the build type.
    const QRegularExpression versionLine(
        QStringLiteral("^Version: 1\\.1 [a-z]+-[a-z0-9_]+ [A-Z][A-Za-z]+$"));
    // The text is split first because ^ and $ match the ends of the whole string, not of each
    // line. On failure the full credits are printed.
    QVERIFY2(credits->text().split(QLatin1Char('\n')).indexOf(versionLine) >= 0,
             qPrintable(credits->text()));
    // A percent sign left over would hint at a placeholder such as %1 that got no value.
    QVERIFY(!credits->text().contains(QLatin1Char('%')));

    auto* title = info.findChild<QLabel*>(QStringLiteral("lblTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Eldrakar Vexto"));
    for (auto [label, size] : {std::pair{title, 26}, std::pair{credits, 16}}) {
        QCOMPARE(label->font().family(), QStringLiteral("Carolingia"));
        QCOMPARE(label->font().pointSize(), size);
        // Weights run from 0 to 99 in Qt 5 with Normal at 50, so 1 is close to the lightest.
        QCOMPARE(label->font().weight(), 1);
        QVERIFY(!label->font().italic());
    }
}

void InfoDialogTest::everyThemeColoursTheDialogAndItsCloseButtonAtTheNextShow_data()
{
    // The rows must supply the columns mode, background and foreground, which the test fetches by
    // name.
    addThemeRows();
}

void InfoDialogTest::everyThemeColoursTheDialogAndItsCloseButtonAtTheNextShow()
{
    QFETCH(int, mode);
    QFETCH(QString, background);
    QFETCH(QString, foreground);

    // Shown once with another theme, closed, the theme changed behind its back.
    writeSetting(SettingsKey::userGroup, SettingsKey::mode, mode == 2 ? 3 : 2);
    Info info;
    info.show();
    info.close();
    // The first show used mode 3 in the row for mode 2 and mode 2 in the others, so its colours
    // cannot pass for the new ones.
    writeSetting(SettingsKey::userGroup, SettingsKey::mode, mode);
    info.show();

    QCOMPARE(info.styleSheet(),
             QStringLiteral("background-color: %1; color: %2;").arg(background, foreground));
    auto* close = info.findChild<QPushButton*>(QStringLiteral("btnClose"));
    QVERIFY(close);
    // The colours change places here: the border and the hover background take the foreground, the
    // hover text takes the background.
    QCOMPARE(close->styleSheet(), QStringLiteral("QPushButton{border: 2px solid; border-color: "
                                                 "%1;} QPushButton:hover{background-color: %1; "
                                                 "color: %2;}")
                                      .arg(foreground, background));
}

void InfoDialogTest::aModeOutsideTheThemesLeavesTheDefaultLook()
{
    writeSetting(SettingsKey::userGroup, SettingsKey::mode, 7);
    Info info;
    info.show();
    // Neither the dialog nor a widget in it may carry a style sheet.
    QCOMPARE(widgetsWithSheets(info), QStringList());
}

void InfoDialogTest::escapeOrTheCloseButtonClosesTheDialog_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Return on the focused close button") << int(Qt::Key_Return);
    QTest::newRow("Space on the focused close button") << int(Qt::Key_Space);
    // Key 0 marks the mouse click, and the test branches on it.
    QTest::newRow("mouse click on the close button") << 0;
}

void InfoDialogTest::escapeOrTheCloseButtonClosesTheDialog()
{
    QFETCH(int, key);
    Info info;
    // A spy records only what is emitted after its creation, so it comes before open().
    QSignalSpy finished(&info, &QDialog::finished);
    // open() returns at once, where exec() would hold the test in a loop of its own.
    info.open();
    auto* close = info.findChild<QPushButton*>(QStringLiteral("btnClose"));
    QVERIFY(close);
    close->setFocus();

    if (key == 0) {
        QTest::mouseClick(close, Qt::LeftButton);
    } else {
        // Escape goes to the button as well, which ignores it, so it travels up to the dialog.
        QTest::keyClick(close, Qt::Key(key));
    }

    QVERIFY(!info.isVisible());
    // One closing must be told once, even if both the button and the dialog saw the key.
    QCOMPARE(finished.count(), 1);
}

void InfoDialogTest::otherKeysReachingTheDialogAreSwallowed_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("letter") << int(Qt::Key_A);
    QTest::newRow("F1") << int(Qt::Key_F1);
}

void InfoDialogTest::otherKeysReachingTheDialogAreSwallowed()
{
    QFETCH(int, key);
    Info info;
    info.open();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent() hands the key to the dialog itself, past the focused button. An event starts out
    // accepted, so the check below fails if the dialog ignores it.
    QApplication::sendEvent(&info, &press);
    QVERIFY(press.isAccepted());
    QVERIFY(info.isVisible());
}

QTEST_MAIN(InfoDialogTest)
#include "InfoDialogTest.moc"
