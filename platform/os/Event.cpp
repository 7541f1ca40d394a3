/*
 * An auto-reset event built from a mutex, a condition variable and a flag: set raises the flag and
 * wakes one waiter, and a successful wait clears it.
 */
#include "platform/os/Event.h"

#include <chrono>

namespace platform {

void Event::set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    m_condition.notify_one();
}

void Event::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool Event::wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (timeoutMs < 0)
        m_condition.wait(lock, [this] { return m_signalled; });
    else if (!m_condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_signalled; }))
        return false;
    // Clearing the flag here means one set releases only one wait.
    m_signalled = false;
    return true;
}

} // namespace platform
