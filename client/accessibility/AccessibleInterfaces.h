#pragma once

// The client's own accessible interfaces in place of Qt's: the console's text, masked input,
// the status bar, and the notices of masked input without what was typed. Called before any
// widget exists, since an interface, once made, is kept for the widget's life; installs once,
// however often it is called.
namespace AccessibleInterfaces {
void install();
} // namespace AccessibleInterfaces
