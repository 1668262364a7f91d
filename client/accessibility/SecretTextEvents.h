#pragma once

// Keeps what is typed into a masked line edit off the accessibility bus. Qt's line edit tells
// assistive technology of every change with the plain characters, masked or not; from here on
// those notices carry the mask characters instead, or, where the edit shows nothing, no text.
// Every other notice goes on unchanged.
namespace SecretTextEvents {
void install();
} // namespace SecretTextEvents
