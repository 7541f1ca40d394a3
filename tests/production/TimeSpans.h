#pragma once

#include <vector>

// A stretch of music time in seconds, from included, to excluded.
struct TimeSpan {
    double from = 0.0;
    double to = 0.0;
    double length() const { return to - from; }
};

// Sorted, disjoint, non-empty spans, and what the show checks do with them.
using TimeSpans = std::vector<TimeSpan>;

namespace timeSpans {

// Any spans (unsorted, overlapping, empty) made sorted and disjoint; touching spans join.
TimeSpans normalized(TimeSpans spans);
TimeSpans unite(const TimeSpans& a, const TimeSpans& b);
TimeSpans intersect(const TimeSpans& a, const TimeSpans& b);
TimeSpans subtract(const TimeSpans& a, const TimeSpans& b);
TimeSpans within(const TimeSpans& a, TimeSpan span);
double longest(const TimeSpans& a);
double total(const TimeSpans& a);
// The shortest time from a span of a to one of b: 0 when they touch or overlap, a huge
// value when either is empty.
double gap(const TimeSpans& a, const TimeSpans& b);

} // namespace timeSpans
