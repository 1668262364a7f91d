#pragma once

#include <QString>

class QTextDocument;

// The n-th newest line of the document that holds more than blanks (n = 1 is the newest);
// empty when there are fewer. Walks back from the end, so it costs only what it passes.
QString recentLine(const QTextDocument& document, int n);
