#pragma once

#include <functional>
#include <vector>

// Where each paragraph of the console lies, kept apart from the text itself: the bottom of
// every paragraph below the top of the content, the width it needs to stay on one line, and
// whether its height is only a guess until it is measured again. Knows no fonts and no
// document; whoever measures tells it the outcome.
class ParagraphIndex
{
public:
    // What measuring one paragraph found.
    struct Measured
    {
        double extent = 0;
        // Negative when the paragraph takes more than one line.
        float oneLineWidth = 0;
        // False for a long paragraph measured only in part: it stays stale.
        bool complete = true;
    };

    int count() const { return int(bottoms.size()); }
    bool empty() const { return bottoms.empty(); }
    // Top and bottom of a paragraph below the top of the content; the top of a paragraph past
    // the end is 0.
    double top(int paragraph) const;
    double bottom(int paragraph) const { return bottoms[paragraph]; }
    double height() const { return bottoms.empty() ? 0 : bottoms.back(); }
    float oneLineWidth(int paragraph) const { return oneLineWidths[paragraph]; }
    // The paragraph at a height, the last one below the end; the index must not be empty.
    int paragraphAt(double y) const;

    // Measures every paragraph anew with `measure(paragraph)`, one after the other.
    void rebuild(int count, const std::function<Measured(int)>& measure);
    // Paragraphs `first` … `lastOld` are replaced by the ones measured here, which lie one
    // below the other from the top of `first`; those after them move by the difference.
    // Returns whether any of them is stale.
    bool splice(int first, int lastOld, const std::vector<Measured>& fresh);

    // A new width: the paragraphs that need more than it, or more than one line, go stale;
    // returns the widest of the others.
    double staleUnlessNarrowerThan(double width);
    // A new font: every paragraph goes stale and keeps its height times the ratio, on a grid
    // of `grid` steps per pixel, where sums and differences of heights are exact.
    void scaleAll(double ratio, double grid);

    // What remeasuring does after a paragraph.
    enum class Then
    {
        GoOn,
        // Stop, and start here next time.
        RetryThis,
        // Stop, and start after this one next time.
        StopAfterThis,
        // Nothing was measured; stop here.
        StopBeforeThis
    };
    // Measures the stale paragraphs `first` … `end - 1` with `measure(paragraph, &measured)` and
    // moves those below by what they grew; returns where to go on.
    int remeasure(int first, int end, const std::function<Then(int, Measured*)>& measure);

    // The first stale paragraph from where the last slice stopped, or count() for none.
    int nextStale();
    bool staleFrom(int paragraph) const;
    void continueAt(int paragraph) { resumeAt = paragraph; }

private:
    // Its tests look at single stale marks; the layout only asks for the next one.
    friend class ParagraphIndexTest;
    bool isStale(int paragraph) const { return stale[paragraph]; }

    std::vector<double> bottoms;
    std::vector<float> oneLineWidths;
    std::vector<bool> stale;
    // No paragraph before this one is stale.
    int resumeAt = 0;
};
