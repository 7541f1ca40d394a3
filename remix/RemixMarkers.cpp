/*
 * Linear scans over a table of marker positions. nearest finds the closest slot and neighbour the
 * closest slot strictly below or above a value; previous and next combine the two to choose a jump
 * target. Each call reads all count slots and keeps no state.
 */
#include "remix/RemixMarkers.h"

namespace {

// |a - b| without overflow.
std::uint64_t distance(std::int64_t a, std::int64_t b)
{
    // Subtracting the smaller from the larger in unsigned arithmetic gives the exact gap even when
    // it exceeds the int64 range, as for a = INT64_MAX, b = -1.
    return a >= b ? std::uint64_t(a) - std::uint64_t(b) : std::uint64_t(b) - std::uint64_t(a);
}

} // namespace

int RemixMarkers::nearest(const std::int64_t* markers, int count, std::int64_t p)
{
    // With count below 2 the loop does not run and slot 0 is returned; the strict < keeps the
    // earlier slot on a tie.
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (distance(markers[i], p) < distance(markers[best], p))
            best = i;
    return best;
}

int RemixMarkers::neighbour(const std::int64_t* markers, int count, std::int64_t v, bool above)
{
    int found = -1;
    for (int i = 0; i < count; ++i) {
        const std::int64_t m = markers[i];
        // Values equal to v are skipped, so a marker is never its own neighbour.
        if (above ? m <= v : m >= v)
            continue;
        if (found < 0 || (above ? m < markers[found] : m > markers[found]))
            found = i;
    }
    return found;
}

int RemixMarkers::previous(const std::int64_t* markers, int count, std::int64_t p)
{
    const int b = nearest(markers, count, p);
    // Example: p = 50000 and the nearest marker at 40000 meets 40000 >= 27950, so the marker below
    // it is taken; a nearest marker at 20000 would be returned as it is.
    if (markers[b] >= p - kBackWindow) {
        const int below = neighbour(markers, count, markers[b], false);
        return below >= 0 ? below : b;
    }
    return b;
}

int RemixMarkers::next(const std::int64_t* markers, int count, std::int64_t p)
{
    const int b = nearest(markers, count, p);
    // With the small margin, a marker exactly at p counts as reached, so next moves on to the one
    // above it.
    if (double(p) + 0.0000001 < double(markers[b]))
        return b;
    const int above = neighbour(markers, count, markers[b], true);
    return above >= 0 ? above : b;
}
