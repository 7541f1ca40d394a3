// The record of the thread that started the window system's video; see VideoThread.h.

#include "platform/win/VideoThread.h"

#include <atomic>
#include <pthread.h>

namespace platform {
namespace videothread {

namespace {

// Written once, before known is set; read by an end on any thread.
pthread_t videoThread{};
std::atomic<bool> videoThreadKnown{false};

} // namespace

void noteHere()
{
    videoThread = ::pthread_self();
    videoThreadKnown.store(true);
}

bool isHere()
{
    return videoThreadKnown.load() && ::pthread_equal(videoThread, ::pthread_self());
}

bool known()
{
    return videoThreadKnown.load();
}

} // namespace videothread
} // namespace platform
