#pragma once

#include <condition_variable>
#include <mutex>

namespace platform {

// An auto-reset event: set() wakes one waiter (or the next one to wait), and the event
// falls back to not signalled as that waiter returns.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // True when the event was signalled, false when timeoutMs passed (negative: no limit).
    bool wait(int timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled = false;
};

} // namespace platform
