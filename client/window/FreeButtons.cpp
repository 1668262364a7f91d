#include "window/FreeButtons.h"

#include <QPushButton>

void showFreeButtons(const FreeButtonRow& buttons, const SettingsModel& settings)
{
    for (int n = 1; n <= SettingsModel::buttonCount; ++n) {
        buttons[n - 1]->setText(QStringLiteral("F%1: ").arg(n) + settings.button(n).label);
    }
    if (const std::optional<bool> visible = settings.buttonsVisible()) {
        for (QPushButton* button : buttons) {
            button->setVisible(*visible);
        }
    }
}
