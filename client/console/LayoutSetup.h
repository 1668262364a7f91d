#pragma once

#include <QFont>
#include <QMarginsF>
#include <QTextOption>

class QTextDocument;

// Everything outside the text that decides how the console's paragraphs are laid out.
struct LayoutSetup
{
    // The widest line a layout accepts; stands for "no width limit".
    static constexpr qreal unlimitedWidth = 33554431.0;

    qreal pageWidth = -1;
    QFont font;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    QTextOption::WrapMode wrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;
    Qt::Alignment alignment;
    QTextOption::Flags flags;
    qreal tabStopDistance = 0;
    qreal indentWidth = 0;
    QMarginsF frame;
    bool valid = false;

    static LayoutSetup of(const QTextDocument* document);
    bool sameApartFromWidth(const LayoutSetup& other) const;
    // Width of the text between the frame's edges.
    qreal contentWidth() const;
};
