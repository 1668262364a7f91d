#include "app/EarlySessionBus.h"
#include "app/QtGermanTexts.h"
#include "settings/OwnerOnlyFiles.h"
#include "settings/SettingsModel.h"
#include "window/Vexto.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

namespace {

// The console draws with the raster engine; on xcb the GL integration would only load the GL
// driver (tens of MB resident and a good part of the start-up). A player's own choice stays.
void leaveGlIntegrationOff()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    leaveGlIntegrationOff();
    QApplication app(argc, argv);
    installQtGermanTexts(app, qtTranslationsFolder());
    const std::unique_ptr<QThread> busConnection = startConnectingToSessionBus();
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/carolingia.ttf"));
    makeOwnerOnlyFolder(QDir::currentPath() + QStringLiteral("/logs"));
    SettingsModel::fillInDefaults();

    Vexto window;
    window.show();
    const int exitCode = app.exec();
    if (busConnection) {
        busConnection->wait();
    }
    return exitCode;
}
