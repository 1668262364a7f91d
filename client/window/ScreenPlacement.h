#pragma once

class QWidget;

// Where windows open on the primary screen; the platform is asked for the window's frame, so
// the native window is made first. Nothing happens without a screen.

// The main window at its preferred size where that fits, otherwise as large as the free area
// allows, title bar included; centred in the free area.
void placeOnScreen(QWidget& window);

// A dialog of its preferred size where that fits; on a lower screen its free space gives up
// the missing height, title bar included, so that nothing is cut off below.
void fitIntoScreen(QWidget& dialog);
