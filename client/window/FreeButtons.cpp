/*
 * Collects the form's buttons in an array and writes the stored labels and visibility to them.
 */
#include "window/FreeButtons.h"
#include "ui_Vexto.h"

FreeButtonRow freeButtonRow(const Ui::Vexto& ui)
{
    return {ui.btn1, ui.btn2, ui.btn3, ui.btn4, ui.btn5,
            ui.btn6, ui.btn7, ui.btn8, ui.btn9, ui.btn10};
}

void showFreeButtons(const FreeButtonRow& buttons, const SettingsModel& settings)
{
    for (int n = 1; n <= SettingsModel::buttonCount; ++n) {
        // Settings count from 1, the array from 0: n = 3 captions buttons[2] with F3.
        buttons[n - 1]->setText(QStringLiteral("F%1: ").arg(n) + settings.button(n).label);
    }
    if (const std::optional<bool> visible = settings.buttonsVisible()) {
        for (QPushButton* button : buttons) {
            button->setVisible(*visible);
        }
    }
}
