/*
 * Every time function here reads monotonicNanoseconds. That uses an installed test source if there
 * is one, else the steady clock measured from its first use.
 */
#include "platform/os/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace platform {

namespace {
std::atomic<bool> counterAvailable{true};
std::mutex sourceMutex;
// Function-local static, so the source exists before any first call.
ClockSource& currentSource()
{
    static ClockSource source;
    return source;
}
std::int64_t steadyNanoseconds()
{
    // Origin is fixed on the first call, so steady time starts near 0.
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin).count();
}
} // namespace

std::int64_t monotonicNanoseconds()
{
    {
        std::lock_guard<std::mutex> lock(sourceMutex);
        // The source is called with the lock held, so it must not call back into these functions.
        if (currentSource())
            return currentSource()();
    }
    return steadyNanoseconds();
}

bool queryPerformanceCounter(std::int64_t& count)
{
    if (!counterAvailable.load())
        return false;
    count = monotonicNanoseconds();
    return true;
}

bool queryPerformanceFrequency(std::int64_t& frequency)
{
    if (!counterAvailable.load())
        return false;
    // The count is in nanoseconds, hence 1e9 ticks per second.
    frequency = 1000000000;
    return true;
}

std::uint32_t timeGetTime()
{
    // For example 5,000,000,000 ns gives 5000; the cast to 32 bits wraps after 2^32 ms.
    return static_cast<std::uint32_t>(monotonicNanoseconds() / 1000000);
}

void sleepMs(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool setPerformanceCounterAvailable(bool available)
{
    return counterAvailable.exchange(available);
}

ClockSource setClockSource(ClockSource source)
{
    std::lock_guard<std::mutex> lock(sourceMutex);
    // The old source is handed back, so a caller can restore it later.
    ClockSource previous = std::move(currentSource());
    currentSource() = std::move(source);
    return previous;
}

} // namespace platform
