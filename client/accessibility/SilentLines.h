#pragma once

#include <QRegularExpression>
#include <QString>

// The lines the player wants Vorlesen to leave out: patterns one per line, plain text in which
// "*" stands for any text, each matched against a whole spoken line, whatever its case. Blank
// pattern lines are ignored.
class SilentLines
{
public:
    SilentLines() = default;
    explicit SilentLines(const QString& patterns);

    bool silences(const QString& line) const;

private:
    QRegularExpression expression;
    bool any = false;
};
