/*
 * Fills an about dialog with title, credits and build version, and takes its colours from the
 * settings' theme each time it is shown. Both constructors end in setUp() and differ in whose
 * settings they read. fitInto() can run before the dialog is shown, as it creates the native
 * window itself.
 */
#include "info/Info.h"
#include "ui_Info.h"

#include "BuildConfig.h"
#include "settings/SettingsModel.h"
#include "themes/Themes.h"

#include <QFont>
#include <QKeyEvent>
#include <QWindow>

namespace {
constexpr char fontFamily[] = "Carolingia";
constexpr int titlePointSize = 26;
constexpr int creditsPointSize = 16;
// On Qt 5's 0 … 99 scale: the face is drawn as thin as it goes.
constexpr int fontWeight = 1;
// The logo shrinks no further on the smallest screens.
constexpr int smallestLogoSide = 160;
} // namespace

// ownSettings is declared before settings, so the model exists when the reference is bound to it;
// the members must keep that order.
Info::Info(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Info>()),
      ownSettings(std::make_unique<SettingsModel>()), settings(*ownSettings)
{
    setUp();
}

// Only a reference is kept, so the given model must outlive the dialog.
Info::Info(const SettingsModel& settings, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Info>()), settings(settings)
{
    setUp();
}

void Info::setUp()
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    ui->lblTitle->setFont(QFont(QLatin1String(fontFamily), titlePointSize, fontWeight, false));
    ui->lblC->setFont(QFont(QLatin1String(fontFamily), creditsPointSize, fontWeight, false));
    ui->lblC->setText(tr("Ein MUD-Client für Eldrakar\n"
                         "vom Vexto-Team, mit Dank an alle Abenteurer\n"
                         "Version: %1 %2")
                          .arg(QString::fromUtf8(BuildConfig::version),
                               QString::fromUtf8(BuildConfig::buildDescription)));

    connect(ui->btnClose, SIGNAL(clicked()), this, SLOT(btnClose()));
}

Info::~Info() = default;

void Info::fitInto(const QRect& available)
{
    // The native window is made first so that the platform knows its frame.
    create();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const int missing = height() - available.marginsRemoved(frame).height();
    // setFixedSize() below also sets this minimum, so a second call starts from the shrunken logo
    // and does not enlarge it again.
    const int logoSide = ui->lblLogo->minimumHeight();
    // A dialog 700 high on a free height of 680 with 35 of frame misses 55: a logo of 300 becomes
    // 245 and the dialog 645. If nothing is missing, side is at least logoSide and nothing
    // changes.
    const int side = qMax(smallestLogoSide, logoSide - missing);
    if (side >= logoSide) {
        return;
    }
    ui->lblLogo->setFixedSize(side, side);
    resize(width(), height() - (logoSide - side));
}

void Info::btnClose()
{
    close();
}

// Escape closes; nothing else that reaches the dialog itself has an effect.
void Info::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
    }
    // Accepting keeps the key from going on to the parent, and QDialog's own handler is not
    // called.
    event->accept();
}

void Info::showEvent(QShowEvent*)
{
    applyTheme();
}

void Info::applyTheme()
{
    // For a theme without colours the style sheets stay as they were.
    if (const auto colors = themeColors(settings.theme())) {
        setThemeColors(colors->foreground, colors->background);
    }
}

void Info::setThemeColors(const QString& foreground, const QString& background)
{
    setStyleSheet(ThemeSheet::fill(ThemeSheet::window, background, foreground));
    // The colours go in the opposite order here, so the button is the inverse of the window.
    ui->btnClose->setStyleSheet(ThemeSheet::fill(ThemeSheet::pushButton, foreground, background));
}
