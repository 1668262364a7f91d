#include "WindowFixture.h"

#include "app/QtGermanTexts.h"
#include "info/Info.h"
#include "settings/Settings.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Where the client's Qt keeps its catalogues. The Windows build's Qt has none: its suites get
// the package's copy, in the package's place beside the program.
QString catalogueFolder()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
    return qtTranslationsFolder();
#endif
}

// Every text property of every window and its children, as "object.property=value"; the
// console's content, which the news answer fills when it comes, is left out.
QStringList textsOfAllWindows()
{
    QStringList texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QList<QObject*> objects = window->findChildren<QObject*>();
        objects.prepend(window);
        for (QObject* object : objects) {
            const QMetaObject* meta = object->metaObject();
            for (int i = 0; i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                const QString name = QString::fromLatin1(property.name());
                if (property.type() != QVariant::String || name == QLatin1String("html") ||
                    name == QLatin1String("plainText") || name == QLatin1String("markdown")) {
                    continue;
                }
                texts << QStringLiteral("%1 %2.%3=%4")
                             .arg(QString::fromLatin1(meta->className()), object->objectName(),
                                  name, property.read(object).toString());
            }
        }
    }
    texts.sort();
    return texts;
}

// The main window and both dialogs, which are otherwise made when first opened.
struct OurWindows
{
    WindowFixture main;
    Settings settings;
    Info info;
};

} // namespace

// Qt's own texts in German beside ours, which stay as written.
class QtGermanTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SKIP_UNLESS_NEWS_STAYS_LOCAL();
        WindowFixture::freshWorkspace();
        {
            OurWindows untranslated;
            textsWithoutCatalogue = textsOfAllWindows();
        }
        QVERIFY(installQtGermanTexts(*qApp, catalogueFolder()));
        windows = std::make_unique<OurWindows>();
        fixture = &windows->main;
    }

    void cleanupTestCase() { windows.reset(); }

    void theCommandBoxsContextMenuIsGerman()
    {
        QLineEdit* edit = fixture->commandBox()->lineEdit();
        const QPoint at = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 10000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());

        QStringList entries;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                // Where the platform shows them, the entries' shortcuts follow a tab.
                entries << action->text().section(QLatin1Char('\t'), 0, 0);
            }
        }
        // Gone at once, so that the later comparison of all texts does not meet it.
        menu->close();
        delete menu;
        QCOMPARE(entries,
                 QStringList({QStringLiteral("&Rückgängig"), QStringLiteral("Wieder&herstellen"),
                              QStringLiteral("&Ausschneiden"), QStringLiteral("&Kopieren"),
                              QStringLiteral("Einf&ügen"), QStringLiteral("Löschen"),
                              QStringLiteral("Alles auswählen")}));
    }

    // The menu shows the shortcut's native text; the German key names must still read back as
    // the same keys.
    void theMenusShortcutTextsUseGermanKeyNames_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Einstellungen") << "actionEinstellungen"
                                       << "Strg+S" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("Funktionen") << "actionFunktionen"
                                    << "F11" << QKeySequence(Qt::Key_F11);
    }
    void theMenusShortcutTextsUseGermanKeyNames()
    {
        QFETCH(QString, action);
        QFETCH(QString, shown);
        QFETCH(QKeySequence, keys);
        const auto* item = fixture->child<QAction>(action.toLatin1().constData());
        QVERIFY(item);
        QCOMPARE(item->shortcut(), keys);
        QCOMPARE(item->shortcut().toString(QKeySequence::NativeText), shown);
    }

    void aButtonsAccessibleActionIsNamedInGerman()
    {
        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(fixture->connectButton());
        QVERIFY(button && button->actionInterface());
        QCOMPARE(button->actionInterface()->localizedActionName(
                     QAccessibleActionInterface::pressAction()),
                 QStringLiteral("Drücken"));
    }

    void ourOwnTextsStayAsWritten()
    {
        QCOMPARE(fixture->window().windowTitle(), QStringLiteral("Eldrakar Vexto"));
        QCOMPARE(fixture->child<QMenu>("menuDatei")->title(), QStringLiteral("&Datei"));
        QCOMPARE(fixture->child<QAction>("actionEinstellungen")->text(),
                 QStringLiteral("Einstellungen"));
        QCOMPARE(fixture->child<QAction>("actionBeenden")->text(), QStringLiteral("Beenden"));
        QCOMPARE(fixture->connectButton()->text(), QStringLiteral("Verbinden"));
        QCOMPARE(windows->settings.windowTitle(), QStringLiteral("Einstellungen"));
        QCOMPARE(windows->settings.findChild<QPushButton*>("btnClose")->text(),
                 QStringLiteral("Schließen"));
        // Every text of the main window and both dialogs, as without Qt's catalogue.
        QCOMPARE(textsOfAllWindows(), textsWithoutCatalogue);
    }

    void withoutTheCatalogueQtsTextsStayEnglish()
    {
        QTemporaryDir empty;
        QVERIFY(!installQtGermanTexts(*qApp, empty.path()));
    }

private:
    QStringList textsWithoutCatalogue;
    std::unique_ptr<OurWindows> windows;
    WindowFixture* fixture = nullptr;
};

QTEST_MAIN(QtGermanTextsTest)
#include "QtGermanTextsTest.moc"
