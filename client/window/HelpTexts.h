#pragma once

#include <QString>

// The two help texts of the help menu, printed into the console.
QString featureHelpText();
QString navigationHelpText();
// What the console says when the about box opens.
QString versionLine();
