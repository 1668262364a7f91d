/*
 * Copies the document settings that shape its layout into one value, so that two such copies can
 * be compared and the width left for text worked out.
 */
#include "console/LayoutSetup.h"

#include <QTextDocument>
#include <QTextFrame>

LayoutSetup LayoutSetup::of(const QTextDocument* document)
{
    LayoutSetup now;
    now.pageWidth = document->pageSize().width();
    now.font = document->defaultFont();
    const QTextOption option = document->defaultTextOption();
    now.direction = option.textDirection();
    now.wrapMode = option.wrapMode();
    now.alignment = option.alignment();
    now.flags = option.flags();
    now.tabStopDistance = option.tabStopDistance();
    now.indentWidth = document->indentWidth();
    const QTextFrameFormat frame = document->rootFrame()->frameFormat();
    const qreal edge = frame.border() + frame.padding();
    now.frame = QMarginsF(frame.leftMargin() + edge, frame.topMargin() + edge,
                          frame.rightMargin() + edge, frame.bottomMargin() + edge);
    now.valid = true;
    return now;
}

// A value not filled by of() equals nothing, not even another such value. Page widths count only
// by sign: 800 and 600 match, 800 and -1 do not.
bool LayoutSetup::sameApartFromWidth(const LayoutSetup& other) const
{
    return valid && other.valid && font == other.font && direction == other.direction &&
           wrapMode == other.wrapMode && alignment == other.alignment && flags == other.flags &&
           tabStopDistance == other.tabStopDistance && indentWidth == other.indentWidth &&
           frame == other.frame && (pageWidth < 0) == (other.pageWidth < 0);
}

qreal LayoutSetup::contentWidth() const
{
    if (pageWidth < 0) {
        return unlimitedWidth;
    }
    // A page 800 wide with edges of 10 leaves 780; edges wider than the page leave 0.
    return qMax<qreal>(0, pageWidth - frame.left() - frame.right());
}
