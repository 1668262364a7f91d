#pragma once

#include <QString>

class QCoreApplication;

// Qt's own German catalogue, for the texts Qt draws itself: the edit fields' context menus, the
// key names in shortcuts ("Strg+S"), standard buttons, accessible action names. Our own texts
// are German in the source and stay as they are: their contexts are not in Qt's catalogue.
// German whatever the system's language, as the rest of the window; without the catalogue in
// the folder Qt's texts stay English. Returns whether it was installed.
bool installQtGermanTexts(QCoreApplication& application, const QString& folder);

// Qt's folder of catalogues: Debian's, or the one the package's qt.conf names beside the
// program.
QString qtTranslationsFolder();
