#pragma once

#include "settings/SettingsModel.h"

#include <array>

class QPushButton;

namespace Ui {
class Vexto;
}

using FreeButtonRow = std::array<QPushButton*, SettingsModel::buttonCount>;

// The form's buttons btn1 … btn10, in their order.
FreeButtonRow freeButtonRow(const Ui::Vexto& ui);

// Each button's caption is its function key and its stored label ("F3: Karte"). A stored
// visibility shows or hides all ten; without one they stay as they are.
void showFreeButtons(const FreeButtonRow& buttons, const SettingsModel& settings);
