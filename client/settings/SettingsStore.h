#pragma once

class QSettings;

// The settings file's own reading and writing, below the settings model: only SettingsModel
// uses it, so that the file has one reader and writer.

// A new settings object on the settings file; the caller owns it.
QSettings* openSettingsFile();

// Writes the default of every key that is missing or empty, and the installation key.
void initSettingsFile();
