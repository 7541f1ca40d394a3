#include "platform/os/StopSignals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <shared_mutex>
#include <thread>

// The handler counts and wakes the watch thread, both of which a handler may do (an atomic
// add, sem_post); everything else happens on the program's threads.
//
// A bound on the display counts only time the process ran: a process stopped (Ctrl-Z, SIGSTOP)
// in a wait is not a display that does not answer. SIGCONT's handler restarts the wait's clock,
// and the watch takes a wait as stuck only on two looks in a row, the second after a look's
// sleep: a first look made as the process resumes, before that handler has run on another
// thread, decides nothing.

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

// When the process last went on after a stop (0: never stopped).
std::atomic<std::int64_t> resumedAt{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "the SIGCONT handler stores here");

// The span: its check, the thread that set it, its phase, and the watch. The end mutex runs one
// check at a time and orders it with the span's end; the hold lock keeps it from a save under
// way. The watch is made on the heap and never torn down by the exit: a span left set to the
// process's end (the program's) is no joinable thread destroyed there.
std::mutex endMutex;
std::atomic<StopCheck> check{nullptr};
std::atomic<pthread_t> owner{};
std::thread* watch = nullptr;
std::atomic<bool> watchEnds{false};
std::atomic<StopPhase> phase{StopPhase::CheckPoints};
std::atomic<std::int64_t> graceNs{0};
std::atomic<std::int64_t> displayBoundNs{0};
std::shared_mutex holdLock;
thread_local int holdsHere = 0;
thread_local bool checkingHere = false;

// The display waits of the thread that makes the window system's calls: how deep it is in
// them, when the outermost began, and how many outermost ones began (each its own number).
std::atomic<int> displayDepth{0};
std::atomic<std::int64_t> displaySince{0};
std::atomic<unsigned> displayWaits{0};
std::atomic<unsigned> looks{0};
// How often the watch looks while it must (a stop came in the show, or the end is under way).
constexpr int kLookMs = 10;

// The monotonic clock, read as a signal handler may (clock_gettime is async-signal-safe).
std::int64_t nowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void onContinue(int)
{
    const int saved = errno;
    resumedAt.store(nowNs());
    errno = saved;
}

std::int64_t toNs(double seconds)
{
    return static_cast<std::int64_t>(seconds * 1e9);
}

// The setting thread is running the check (it heard the stop, and ends the run itself), and
// how many times it began to.
std::atomic<bool> ownerChecking{false};
std::atomic<unsigned> ownerChecks{0};

void runCheck(StopCheck now)
{
    const bool isOwner = ::pthread_equal(owner.load(), ::pthread_self()) != 0;
    if (isOwner) {
        ownerChecking.store(true);
        ownerChecks.fetch_add(1);
    }
    checkingHere = true;
    now();
    checkingHere = false;
    if (isOwner)
        ownerChecking.store(false);
}

// Runs the check, when one is set, once no other thread holds a stop hold (the caller holds
// none).
void endHere()
{
    std::lock_guard<std::mutex> one(endMutex);
    const StopCheck now = check.load();
    if (!now)
        return;
    std::unique_lock<std::shared_mutex> noSave(holdLock);
    runCheck(now);
}

// The number of the display wait the setting thread has been in for the bound or longer, the
// process running (counted from the wait's beginning, or from the process's last resumption
// after a stop, whichever came later); 0 when it is in none, or not for that long.
unsigned stuckWait()
{
    if (displayDepth.load() == 0)
        return 0;
    const unsigned wait = displayWaits.load();
    const std::int64_t since = std::max(displaySince.load(), resumedAt.load());
    if (nowNs() - since < displayBoundNs.load())
        return 0;
    return displayDepth.load() > 0 && displayWaits.load() == wait ? wait : 0;
}

// The watch's view of stuckWait: a wait counts as stuck once two looks in a row found it so,
// the second a look's sleep after the first (by then a SIGCONT that came as the watch woke has
// restarted the wait's clock). suspect is the wait the last look found stuck.
unsigned stuckOnTwoLooks(unsigned& suspect)
{
    const unsigned wait = stuckWait();
    const bool confirmed = wait != 0 && wait == suspect;
    suspect = wait;
    return confirmed ? wait : 0;
}

// The setting thread's own check under way (it heard the stop and ends the run itself) is
// bounded: where it waits on the display past the bound in its last calls (a full-screen window
// taken back to the desktop's mode), the check runs again here, as the program's bears (its end
// line is said once). Returns once that check has returned, or ran here.
void boundTheOwnersCheck()
{
    unsigned suspect = 0;
    while (ownerChecking.load() && !watchEnds.load()) {
        if (stuckOnTwoLooks(suspect) != 0) {
            // The setting thread's end holds the hold lock: no save is under way.
            if (const StopCheck now = check.load())
                runCheck(now);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
    }
}

// The watch's end. Another end under way holds the end mutex and ends the process: it is
// waited for, the setting thread's own bounded as above.
void endFromTheWatch()
{
    std::unique_lock<std::mutex> one(endMutex, std::defer_lock);
    while (!one.try_lock()) {
        if (watchEnds.load())
            return;
        if (ownerChecking.load()) {
            boundTheOwnersCheck();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
    }
    const StopCheck now = check.load();
    if (!now)
        return;
    std::unique_lock<std::shared_mutex> noSave(holdLock);
    runCheck(now);
}

// Sleeps until a wake-up, or for at most ms (negative: no limit). On the monotonic clock: a
// step of the wall clock (a time server's correction, a user's date) stretches no bound.
void sleepOnWake(int ms)
{
    if (ms < 0) {
        while (::sem_wait(&wake) != 0 && errno == EINTR) {
        }
        return;
    }
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += static_cast<long>(ms) * 1000000L;
    until.tv_sec += until.tv_nsec / 1000000000L;
    until.tv_nsec %= 1000000000L;
    while (::sem_clockwait(&wake, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
    }
}

void watchSpan()
{
    // The count the watch last took: a wake-up with no new stop (one left over) is passed.
    unsigned taken = 0;
    // A stop came that the setting thread carries out its own way: the watch looks at it.
    bool stopCame = false;
    // The display wait the check last ran for: once for each; the one the last look found stuck.
    unsigned cut = 0;
    unsigned suspect = 0;
    for (;;) {
        const StopPhase before = phase.load();
        const bool looking = before == StopPhase::Ending || (before == StopPhase::OwnStop && stopCame);
        sleepOnWake(looking ? kLookMs : -1);
        if (watchEnds.load())
            return;
        const unsigned count = stops.load();
        if (count == forgotten.load())
            stopCame = false;
        const bool fresh = count != forgotten.load() && count != taken;
        if (fresh) {
            taken = count;
            stopCame = true;
        }
        if (fresh && phase.load() == StopPhase::CheckPoints) {
            // The setting thread's next check point ends the run; a stretch without one, this
            // thread; one that heard it and ends the run itself, this thread bounds its waits on
            // the display.
            const unsigned checksBefore = ownerChecks.load();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(graceNs.load());
            const auto heard = [checksBefore] { return ownerChecking.load() || ownerChecks.load() != checksBefore; };
            while (!watchEnds.load() && !heard() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (watchEnds.load())
                return;
            if (heard()) {
                boundTheOwnersCheck();
                continue;
            }
            // Past the start-up meanwhile, the stop is the frame loop's to carry out.
            if (phase.load() == StopPhase::CheckPoints) {
                endFromTheWatch();
                continue;
            }
        }
        const StopPhase now = phase.load();
        if (now == StopPhase::CheckPoints || (now == StopPhase::OwnStop && !stopCame)) {
            suspect = 0;
            continue;
        }
        looks.fetch_add(1);
        const unsigned wait = stuckOnTwoLooks(suspect);
        if (wait != 0 && wait != cut) {
            cut = wait;
            endFromTheWatch();
        }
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
    // The process goes on after a stop whatever this handler does; it only restarts the clock
    // of a display wait that the stop came into.
    struct sigaction resumed {};
    resumed.sa_handler = &onContinue;
    resumed.sa_flags = SA_RESTART;
    sigemptyset(&resumed.sa_mask);
    ::sigaction(SIGCONT, &resumed, nullptr);
}

void ignoreWriteFailureSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGPIPE, SIGXFSZ})
        ::sigaction(signal, &action, nullptr);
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

void setStopCheck(StopCheck newCheck, double graceSeconds, double displaySeconds)
{
    makeWake();
    if (newCheck) {
        {
            std::lock_guard<std::mutex> one(endMutex);
            owner = ::pthread_self();
            check.store(newCheck);
        }
        graceNs.store(toNs(graceSeconds));
        displayBoundNs.store(toNs(displaySeconds));
        phase.store(StopPhase::CheckPoints);
        if (!watch) {
            watchEnds.store(false);
            // A stop that came before the span began is heard at once too.
            if (stopSignalCount() > 0)
                postWake();
            watch = new std::thread(&watchSpan);
        }
        return;
    }
    {
        std::lock_guard<std::mutex> one(endMutex);
        check.store(nullptr);
    }
    phase.store(StopPhase::CheckPoints);
    if (watch) {
        watchEnds.store(true);
        postWake();
        watch->join();
        delete watch;
        watch = nullptr;
    }
}

void setStopPhase(StopPhase newPhase)
{
    phase.store(newPhase);
    // The watch looks, or stops looking, from now.
    postWake();
}

StopPhase stopPhase()
{
    return phase.load();
}

void checkForStop()
{
    if (stopSignalCount() == 0)
        return;
    runStopCheck();
}

void runStopCheck()
{
    if (!check.load() || holdsHere > 0 || checkingHere || phase.load() != StopPhase::CheckPoints)
        return;
    {
        std::lock_guard<std::mutex> one(endMutex);
        if (!::pthread_equal(owner.load(), ::pthread_self()))
            return;
    }
    endHere();
}

void endTheRunHere()
{
    if (checkingHere) {
        // A second cause inside the check on this thread (it holds the end): the check again.
        if (const StopCheck now = check.load())
            now();
        return;
    }
    // A save under way on this very thread cannot end under the caller: it is given up, whole
    // (its temporary file never renamed), so that an end already under way on another thread,
    // which waits for every save, goes on. Taken again if the check returns.
    const int held = holdsHere;
    if (held > 0) {
        holdsHere = 0;
        holdLock.unlock_shared();
    }
    endHere();
    if (held > 0) {
        holdLock.lock_shared();
        holdsHere = held;
    }
}

void beginDisplayWait()
{
    if (displayDepth.load() == 0) {
        displaySince.store(nowNs());
        displayWaits.fetch_add(1);
    }
    displayDepth.fetch_add(1);
}

void endDisplayWait()
{
    displayDepth.fetch_sub(1);
}

bool isStuckOnTheDisplay()
{
    return stuckWait() != 0;
}

unsigned stopWatchLooks()
{
    return looks.load();
}

void beginStopHold()
{
    // Only the outermost hold of a thread takes the lock: a nested shared lock could wait
    // behind a watch that waits for the outer one.
    if (holdsHere++ == 0)
        holdLock.lock_shared();
}

void endStopHold()
{
    if (--holdsHere == 0)
        holdLock.unlock_shared();
}

} // namespace platform
