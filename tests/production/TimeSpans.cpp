/*
 * Set operations on lists of time spans. normalized sorts by start, drops empty or reversed spans
 * and joins spans that overlap or touch. unite, intersect and subtract build their raw results and
 * pass them through it, so those results are sorted and disjoint whatever they are given. longest
 * and gap read their arguments as given.
 */
#include "tests/production/TimeSpans.h"

#include <algorithm>
#include <limits>

namespace timeSpans {

TimeSpans normalized(TimeSpans spans)
{
    std::sort(spans.begin(), spans.end(), [](const TimeSpan& x, const TimeSpan& y) { return x.from < y.from; });
    TimeSpans out;
    for (const TimeSpan& s : spans) {
        if (!(s.to > s.from))
            continue;
        // Using <= joins touching spans, so [0,1) and [1,2) become [0,2).
        if (!out.empty() && s.from <= out.back().to)
            out.back().to = std::max(out.back().to, s.to);
        else
            out.push_back(s);
    }
    return out;
}

TimeSpans unite(const TimeSpans& a, const TimeSpans& b)
{
    TimeSpans all = a;
    all.insert(all.end(), b.begin(), b.end());
    return normalized(all);
}

TimeSpans intersect(const TimeSpans& a, const TimeSpans& b)
{
    TimeSpans out;
    // Every pair gives its overlap; pairs that do not overlap give to <= from, which normalized
    // drops.
    for (const TimeSpan& x : a)
        for (const TimeSpan& y : b)
            out.push_back({std::max(x.from, y.from), std::min(x.to, y.to)});
    return normalized(out);
}

TimeSpans subtract(const TimeSpans& a, const TimeSpans& b)
{
    TimeSpans out;
    const TimeSpans cuts = normalized(b);
    for (const TimeSpan& x : normalized(a)) {
        double from = x.from;
        for (const TimeSpan& cut : cuts) {
            // Cuts are sorted, so from only moves forward. For x=[0,10) and the cut [2,3), [0,2)
            // is kept, from becomes 3, and [3,10) is added after the loop.
            if (cut.to <= from || cut.from >= x.to)
                continue;
            out.push_back({from, cut.from});
            from = std::max(from, cut.to);
        }
        // Empty when a cut reached x.to; normalized then drops it.
        out.push_back({from, x.to});
    }
    return normalized(out);
}

TimeSpans within(const TimeSpans& a, TimeSpan span)
{
    return intersect(a, {span});
}

double longest(const TimeSpans& a)
{
    double best = 0.0;
    // Not normalized first, so overlapping spans are measured apart.
    for (const TimeSpan& s : a)
        best = std::max(best, s.length());
    return best;
}

double total(const TimeSpans& a)
{
    double sum = 0.0;
    for (const TimeSpan& s : normalized(a))
        sum += s.length();
    return sum;
}

double gap(const TimeSpans& a, const TimeSpans& b)
{
    double best = std::numeric_limits<double>::max();
    for (const TimeSpan& x : a)
        for (const TimeSpan& y : b)
            best = std::min(best, std::max({0.0, y.from - x.to, x.from - y.to}));
    return best;
}

} // namespace timeSpans
