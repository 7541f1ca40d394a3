#pragma once

#include <cstdint>

// The searches of the marker keys over a table of music positions (sound frames). Every slot
// takes part, unset ones (-100) included; on equal distance the lower index wins.
class RemixMarkers {
public:
    // Frames a nudge moves a marker: one 25th of a second.
    static constexpr std::int64_t kNudge = 1764;
    // Within this many frames after a marker, "previous" means the one before it.
    static constexpr std::int64_t kBackWindow = 22050;

    // The slot nearest to position p.
    static int nearest(const std::int64_t* markers, int count, std::int64_t p);
    // The marker to go back to from p: the nearest one, or the one below it when the nearest
    // lies less than half a second behind p or ahead of it.
    static int previous(const std::int64_t* markers, int count, std::int64_t p);
    // The marker to go forward to from p: the nearest one when it lies ahead, else the one
    // above it.
    static int next(const std::int64_t* markers, int count, std::int64_t p);

private:
    // The slot of the greatest value below v (above v when `above`), or -1.
    static int neighbour(const std::int64_t* markers, int count, std::int64_t v, bool above);
};
