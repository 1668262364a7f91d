/*
 * Joins the player's patterns into one regular expression at construction, so that checking a line
 * takes a single match.
 */
#include "accessibility/SilentLines.h"

#include <QStringList>

SilentLines::SilentLines(const QString& patterns)
{
    QStringList alternatives;
    for (const QString& pattern : patterns.split(QLatin1Char('\n'))) {
        const QString trimmed = pattern.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        QStringList pieces;
        // Split at the stars before escaping, so the stars become wildcards and all else stays
        // literal: "a.b*c" turns into "a\.b.*c".
        for (const QString& piece : trimmed.split(QLatin1Char('*'))) {
            pieces.append(QRegularExpression::escape(piece));
        }
        alternatives.append(pieces.join(QLatin1String(".*")));
    }
    any = !alternatives.isEmpty();
    // Without this check, an empty list would build an expression that matches the empty line.
    if (any) {
        expression.setPattern(QLatin1String("\\A(?:") + alternatives.join(QLatin1Char('|')) +
                              QLatin1String(")\\z"));
        expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption |
                                     QRegularExpression::DotMatchesEverythingOption |
                                     QRegularExpression::UseUnicodePropertiesOption);
        expression.optimize();
    }
}

bool SilentLines::silences(const QString& line) const
{
    return any && expression.match(line).hasMatch();
}
