/*
 * Stores heights as running sums, so the paragraph at a height is found by binary search, while a
 * changed height has to shift every bottom after it. Three vectors run in parallel, one element
 * per paragraph, and must grow and shrink together. Stale paragraphs are found by nextStale and
 * measured by remeasure; whatever marks paragraphs stale also pulls resumeAt back far enough for
 * the search to meet them.
 */
#include "console/ParagraphIndex.h"

#include <algorithm>
#include <cmath>

double ParagraphIndex::top(int paragraph) const
{
    return paragraph > 0 && paragraph <= count() ? bottoms[paragraph - 1] : 0;
}

int ParagraphIndex::paragraphAt(double y) const
{
    // A bottom belongs to the next paragraph: with bottoms 10, 30 and 60, height 10 gives
    // paragraph 1, and 70 gives the last, 2.
    const auto below = std::upper_bound(bottoms.begin(), bottoms.end(), y);
    return int(std::min<std::ptrdiff_t>(below - bottoms.begin(), bottoms.size() - 1));
}

void ParagraphIndex::rebuild(int count, const std::function<Measured(int)>& measure)
{
    bottoms.assign(count, 0);
    oneLineWidths.assign(count, 0);
    stale.assign(count, false);
    resumeAt = 0;
    double bottom = 0;
    for (int paragraph = 0; paragraph < count; ++paragraph) {
        const Measured measured = measure(paragraph);
        bottom += measured.extent;
        bottoms[paragraph] = bottom;
        oneLineWidths[paragraph] = measured.oneLineWidth;
    }
}

bool ParagraphIndex::splice(int first, int lastOld, const std::vector<Measured>& fresh)
{
    const double start = top(first);
    // With lastOld at first - 1 nothing is replaced: the fresh paragraphs are inserted before
    // first, and the erased ranges are empty.
    const double oldBottom = lastOld >= first ? bottoms[lastOld] : start;
    std::vector<double> freshBottoms;
    std::vector<float> freshWidths;
    std::vector<bool> freshStale;
    double bottom = start;
    for (const Measured& measured : fresh) {
        bottom += measured.extent;
        freshBottoms.push_back(bottom);
        freshWidths.push_back(measured.oneLineWidth);
        freshStale.push_back(!measured.complete);
    }
    bottoms.erase(bottoms.begin() + first, bottoms.begin() + lastOld + 1);
    bottoms.insert(bottoms.begin() + first, freshBottoms.begin(), freshBottoms.end());
    oneLineWidths.erase(oneLineWidths.begin() + first, oneLineWidths.begin() + lastOld + 1);
    oneLineWidths.insert(oneLineWidths.begin() + first, freshWidths.begin(), freshWidths.end());
    stale.erase(stale.begin() + first, stale.begin() + lastOld + 1);
    stale.insert(stale.begin() + first, freshStale.begin(), freshStale.end());
    resumeAt = std::min(resumeAt, first);
    // With bottoms 10, 30 and 60, replacing paragraph 1 by two of height 15 gives 10, 25 and 40;
    // the shift of 10 takes 60 to 70.
    const double shift = bottom - oldBottom;
    if (shift != 0) {
        for (auto it = bottoms.begin() + first + freshBottoms.size(); it != bottoms.end(); ++it) {
            *it += shift;
        }
    }
    return std::find(freshStale.begin(), freshStale.end(), true) != freshStale.end();
}

double ParagraphIndex::staleUnlessNarrowerThan(double width)
{
    double widest = 0;
    for (int paragraph = 0; paragraph < count(); ++paragraph) {
        const float oneLineWidth = oneLineWidths[paragraph];
        // A paragraph exactly as wide as the limit goes stale too. One that fits keeps the flag it
        // had, so an earlier guess is still measured.
        if (oneLineWidth >= 0 && oneLineWidth < width) {
            widest = std::max<double>(widest, oneLineWidth);
        } else {
            stale[paragraph] = true;
        }
    }
    resumeAt = 0;
    return widest;
}

void ParagraphIndex::scaleAll(double ratio, double grid)
{
    std::fill(stale.begin(), stale.end(), true);
    for (double& bottom : bottoms) {
        // Rounding the sums, not the single heights, keeps rounding errors from adding up down the
        // document. The one-line widths stay those of the old font until each paragraph is
        // measured again.
        bottom = std::round(bottom * ratio * grid) / grid;
    }
    resumeAt = 0;
}

int ParagraphIndex::remeasure(int first, int end,
                              const std::function<Then(int, Measured*)>& measure)
{
    double shift = 0;
    int paragraph = first;
    // Bottoms before this one have moved by the shift.
    int shifted = first;
    for (; paragraph < end; ++paragraph) {
        // The shift is applied on the way, so that top() of the next paragraph is already right.
        // This comes before the stale check because paragraphs that are not stale move as well.
        if (shift != 0) {
            bottoms[paragraph] += shift;
        }
        shifted = paragraph + 1;
        if (!stale[paragraph]) {
            continue;
        }
        const double start = top(paragraph);
        Measured measured;
        const Then then = measure(paragraph, &measured);
        if (then == Then::StopBeforeThis) {
            break;
        }
        stale[paragraph] = !measured.complete;
        // If a paragraph from 10 to 30 now measures 25, its bottom becomes 35 and the shift grows
        // by 5.
        shift += start + measured.extent - bottoms[paragraph];
        bottoms[paragraph] = start + measured.extent;
        oneLineWidths[paragraph] = measured.oneLineWidth;
        if (then == Then::RetryThis) {
            break;
        }
        // RetryThis returns this paragraph, StopAfterThis the one after it; both keep what was
        // measured.
        if (then == Then::StopAfterThis) {
            ++paragraph;
            break;
        }
    }
    if (shift != 0) {
        // Starts after the last bottom already moved in the loop, which would otherwise move
        // twice.
        for (auto it = bottoms.begin() + shifted; it != bottoms.end(); ++it) {
            *it += shift;
        }
    }
    return paragraph;
}

int ParagraphIndex::nextStale()
{
    // The bound keeps the search inside the vector when continueAt was given a number past the
    // end.
    const auto found = std::find(stale.begin() + std::min(resumeAt, count()), stale.end(), true);
    resumeAt = int(found - stale.begin());
    return resumeAt;
}

bool ParagraphIndex::staleFrom(int paragraph) const
{
    return std::find(stale.begin() + std::min(paragraph, count()), stale.end(), true) !=
           stale.end();
}
