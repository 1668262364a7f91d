#include "settings/OwnerOnlyFiles.h"
#include "settings/SettingsFile.h"
#include "window/Vexto.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/carolingia.ttf"));
    makeOwnerOnlyFolder(QDir::currentPath() + QStringLiteral("/logs"));
    initSettingsFile();

    Vexto window;
    window.show();
    return app.exec();
}
