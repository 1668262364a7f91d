#pragma once

#include <QString>

// The text as the console shows it, for the session log and the speech: without escape
// sequences and without the controls that show nothing.
QString withoutEscapeSequences(const QString& text);
