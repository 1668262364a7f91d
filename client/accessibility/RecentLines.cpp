/*
 * Counts text blocks from the document's end, leaving blank ones out of the count, and returns the
 * nth one trimmed.
 */
#include "accessibility/RecentLines.h"

#include <QTextBlock>
#include <QTextDocument>

QString recentLine(const QTextDocument& document, int n)
{
    int seen = 0;
    for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
        const QString text = block.text().trimmed();
        if (!text.isEmpty() && ++seen == n) {
            return text;
        }
    }
    return QString();
}
