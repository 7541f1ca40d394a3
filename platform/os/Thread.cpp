#include "platform/os/Thread.h"

#include <system_error>

namespace platform {

Thread::~Thread()
{
    join();
}

bool Thread::start(std::function<void()> body)
{
    if (m_thread.joinable() || !body)
        return false;
    try {
        m_thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

} // namespace platform
