// The real main window with both dialogs shown beside it, for a screen reader's view over the
// accessibility bus; the dialogs are made here, since the window makes each only when it is
// first opened. Beside the console lies a plain text browser holding the same text, laid
// out by the toolkit's own layout: the walker compares the character boxes of the two.
// Ends by itself after the given number of seconds (default 120). With VEXTO_HOST_SECRET_INPUT
// set the command box masks its input, as at a server's password prompt.

#include "info/Info.h"
#include "settings/Settings.h"
#include "settings/SettingsModel.h"
#include "window/QCmdWidget.h"
#include "window/Vexto.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int defaultSeconds = 120;
constexpr int sideBySideWidth = 600;
constexpr int sideBySideHeight = 400;
constexpr int pollMs = 50;

// Short lines, one that wraps, one with umlauts, and one longer than 4,096 characters.
QString sampleText()
{
    QString text = QStringLiteral("Du stehst auf dem Marktplatz von Eldrakar.\n"
                                  "Hier ist es laut und voll.\n"
                                  "Ein Händler ruft: Äpfel, Birnen, Öl!\n");
    text += QStringLiteral("Ein sehr langer Satz, der umbrechen muss, weil er breiter ist als "
                           "das Fenster, das ihn zeigt, und noch ein wenig weiter geht.\n");
    for (int i = 0; i < 500; ++i) {
        text += QStringLiteral("Wort%1 ").arg(i);
    }
    text += QStringLiteral("\nDie letzte Zeile.\n");
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Consolas.ttf"));
    QDir().mkpath(QDir::currentPath() + QStringLiteral("/logs"));
    SettingsModel::fillInDefaults();
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : defaultSeconds;

    Vexto window;
    window.show();
    const QString text = sampleText();
    const QByteArray bytes = text.toUtf8();
    window.addText(bytes.constData(), bytes.size());
    window.setStatusText(QStringLiteral("\n<Vexto> Verbunden zu eldrakar.de"));
    if (qEnvironmentVariableIsSet("VEXTO_HOST_SECRET_INPUT")) {
        window.findChild<QCmdWidget*>(QStringLiteral("cbCmd"))->setSecretInput(true);
    }

    auto* console = window.findChild<QTextBrowser*>(QStringLiteral("txtConsole"));
    QTextBrowser plain;
    plain.setObjectName(QStringLiteral("txtPlain"));
    plain.setAccessibleName(QStringLiteral("Vergleich"));
    plain.setWindowTitle(QStringLiteral("Vergleich"));
    plain.setFont(console->font());
    plain.setPlainText(text);
    // Both at the same size and scrolled to the top, so their boxes can be compared.
    plain.resize(sideBySideWidth, sideBySideHeight);
    window.resize(sideBySideWidth + 200, sideBySideHeight + 300);
    plain.show();

    Settings settings;
    settings.show();
    Info info;
    info.show();
    // Ready once the news answer (a failure on a closed port) is in and nothing moves any more.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!console->toPlainText().contains(QLatin1String("News"))) {
            return;
        }
        poll.stop();
        plain.resize(plain.width() + console->viewport()->width() - plain.viewport()->width(),
                     plain.height());
        console->verticalScrollBar()->setValue(0);
        plain.verticalScrollBar()->setValue(0);
        std::printf("ready\n");
        std::fflush(stdout);
    });
    poll.start(pollMs);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
