#include "platform/os/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <shared_mutex>
#include <thread>

// The handler counts and wakes the watch thread, both of which a handler may do (an atomic
// add, sem_post); everything else happens on the program's threads.

namespace platform {

namespace {

// Every stop signal of the process; those before the baseline are forgotten.
std::atomic<unsigned> stops{0};
std::atomic<unsigned> forgotten{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the signal handler counts here");

// The watch thread sleeps on this until a signal or the end of the span wakes it.
sem_t wake;
std::atomic<bool> wakeReady{false};

void makeWake()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ::sem_init(&wake, 0, 0);
        wakeReady.store(true);
    });
}

void postWake()
{
    if (wakeReady.load())
        ::sem_post(&wake);
}

void onStopSignal(int)
{
    const int saved = errno;
    stops.fetch_add(1);
    postWake();
    errno = saved;
}

// The span: its check, the thread that set it, and the watch. The end mutex runs one check at
// a time and orders it with the span's end; the hold lock keeps it from a save under way.
std::mutex endMutex;
std::atomic<StopCheck> check{nullptr};
pthread_t owner{};
std::thread watch;
std::atomic<bool> watchEnds{false};
std::shared_mutex holdLock;
thread_local int holdsHere = 0;

// Runs the check, when one is set, once no other thread holds a stop hold.
void endHere()
{
    std::lock_guard<std::mutex> one(endMutex);
    const StopCheck now = check.load();
    if (!now)
        return;
    std::unique_lock<std::shared_mutex> noSave(holdLock);
    now();
}

void watchSpan(double graceSeconds)
{
    // The count the check last ran for: a wake-up with no new stop (one left over) is passed.
    unsigned taken = 0;
    for (;;) {
        while (::sem_wait(&wake) != 0 && errno == EINTR) {
        }
        if (watchEnds.load())
            return;
        const unsigned count = stops.load();
        if (count == forgotten.load() || count == taken)
            continue;
        taken = count;
        // The setting thread's next check point ends the run; a stretch without one, this thread.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
        while (!watchEnds.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (watchEnds.load())
            return;
        endHere();
    }
}

} // namespace

void installStopSignals()
{
    makeWake();
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    // A read or a wait the signal comes into goes on: only the count tells of it.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) {
        // A signal the program was started with ignored (nohup, a script's `./demo &`) stays
        // ignored, as with the standard tools: whoever started it asked for that.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void ignoreBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

unsigned stopSignalCount()
{
    return stops.load(std::memory_order_relaxed) - forgotten.load(std::memory_order_relaxed);
}

unsigned stopSignalTotal()
{
    return stops.load();
}

void forgetStopSignals()
{
    forgotten.store(stops.load());
}

void setStopCheck(StopCheck newCheck, double graceSeconds)
{
    makeWake();
    if (newCheck) {
        {
            std::lock_guard<std::mutex> one(endMutex);
            owner = ::pthread_self();
            check.store(newCheck);
        }
        if (!watch.joinable()) {
            watchEnds.store(false);
            // A stop that came before the span began is heard at once too.
            if (stopSignalCount() > 0)
                postWake();
            watch = std::thread(&watchSpan, graceSeconds);
        }
        return;
    }
    {
        std::lock_guard<std::mutex> one(endMutex);
        check.store(nullptr);
    }
    if (watch.joinable()) {
        watchEnds.store(true);
        postWake();
        watch.join();
    }
}

void checkForStop()
{
    if (stopSignalCount() == 0)
        return;
    runStopCheck();
}

void runStopCheck()
{
    if (!check.load() || holdsHere > 0)
        return;
    {
        std::lock_guard<std::mutex> one(endMutex);
        if (!::pthread_equal(owner, ::pthread_self()))
            return;
    }
    endHere();
}

void beginStopHold()
{
    holdLock.lock_shared();
    ++holdsHere;
}

void endStopHold()
{
    --holdsHere;
    holdLock.unlock_shared();
}

} // namespace platform
