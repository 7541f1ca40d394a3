/*
 * Wraps one std::thread that is joined when its owner goes away, plus helpers that act on
 * whichever thread calls them. start takes a body only while no thread is joinable, and the static
 * functions change the calling thread's scheduling and name, never the wrapped thread's.
 */
#include "platform/os/Thread.h"

#include "platform/os/Utf8Cut.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

Thread::~Thread()
{
    // A std::thread destroyed while joinable calls std::terminate; joining first prevents that.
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
    // std::thread::join called from its own thread throws instead of returning.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

std::string Thread::raiseCallingThreadPriority()
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    // This returns the error number itself; errno is not set.
    const int refused = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    if (refused == 0)
        return {};
    std::string said = "real-time scheduling refused (" + std::generic_category().message(refused) + ")";
    // Linux keeps a nice value per thread, named by the thread's id.
    constexpr int kNice = -10;
    const id_t self = static_cast<id_t>(syscall(SYS_gettid));
    if (setpriority(PRIO_PROCESS, self, kNice) == 0)
        return said + "; runs at nice " + std::to_string(kNice);
    return said + ", and nice " + std::to_string(kNice) + " too (" + std::generic_category().message(errno) +
           "); runs at the ordinary priority";
}

void Thread::nameCallingThread(const char* name)
{
    // The system keeps 15 bytes of a name: the cut falls between letters.
    char cut[16] = {};
    const std::size_t size = ::strnlen(name, sizeof cut);
    // A 20-byte name keeps bytes 0 to 14, or fewer when byte 15 continues a UTF-8 letter; the
    // zeroed array ends it.
    std::memcpy(cut, name, size < sizeof cut ? size : utf8CutBefore(name, size, sizeof cut - 1));
    pthread_setname_np(pthread_self(), cut);
}

} // namespace platform
