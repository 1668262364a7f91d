/*
 * Loads one translation catalogue and installs it in the application, which is also its parent.
 */
#include "app/QtGermanTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString catalogueName = QStringLiteral("qtbase_de");

} // namespace

bool installQtGermanTexts(QCoreApplication& application, const QString& folder)
{
    auto* catalogue = new QTranslator(&application);
    // A failed load skips the installation, and after either failure the catalogue is deleted
    // rather than left with its parent.
    if (!catalogue->load(catalogueName, folder) || !application.installTranslator(catalogue)) {
        delete catalogue;
        return false;
    }
    return true;
}

QString qtTranslationsFolder()
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}
