/*
 * Turns the reading-back keys into moves of the console's vertical scroll bar; a page is the bar's
 * own page step, and the bar stops at its ends.
 */
#include "window/ConsoleReadback.h"

#include "console/QTextConsole.h"

#include <QScrollBar>

void readBack(QTextConsole& console, KeyAction action)
{
    QScrollBar* bar = console.verticalScrollBar();
    switch (action) {
    case KeyAction::PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case KeyAction::PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case KeyAction::ConsoleStart:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case KeyAction::ConsoleEnd:
        // The console's own method handles the end, not the bar.
        console.showEnd();
        break;
    default:
        break;
    }
}
