#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Hands the drawing to the rasteriser in pieces while a frame is still being drawn. A software
// rasteriser (Mesa's llvmpipe) starts on queued draws only when they are flushed; left alone,
// its threads wait while the drawing thread queues a whole frame, and the drawing thread then
// waits while they draw it. Flushing whenever the drawing thread has queued for `interval`
// lets the two work at once. Where a scene ends changes no pixel: the draws keep their order.
class FlushPacer {
public:
    static constexpr double kDefaultIntervalMs = 1.0;

    // 0 or less: never flush.
    void setInterval(double milliseconds) { intervalMs = milliseconds; }
    double getInterval() const { return intervalMs; }

    // After each draw (GL current): flushes once the interval has passed since the last flush.
    // True when it flushed.
    bool afterDraw();
    // Something else flushed (a present, a read-back): the interval starts again.
    void flushed();

private:
    double intervalMs = kDefaultIntervalMs;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

} // namespace platform
