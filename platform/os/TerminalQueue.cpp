#include "platform/os/TerminalQueue.h"

#include "platform/os/Thread.h"
#include "platform/os/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

// Sections: the queue; its writer; the process's fork and exit; the calls.

namespace platform {

namespace {

// -- the queue --------------------------------------------------------------------------------

// Texts for one descriptor in a row share an entry: the writer takes them in one write.
struct Entry {
    int fd;
    std::string text;
};

// The writer's own progress is counted in bytes, so that a slow terminal that still takes
// something is told from one that takes nothing.
constexpr std::uint64_t kNeverStalled = ~std::uint64_t(0);

struct Queue {
    std::mutex mutex;
    // Told of each text queued and of each piece the writer wrote.
    std::condition_variable changed;
    std::deque<Entry> entries;
    std::size_t bytes = 0;
    std::size_t limit = kTerminalQueueLimit;
    bool writerStarted = false;
    // The writer holds an entry it has not finished.
    bool writing = false;
    std::uint64_t taken = 0;
    // taken when an end last stopped waiting for a terminal that took nothing.
    std::uint64_t stalledAt = kNeverStalled;
    // The exit's own chance is under way or past: each later text gets one too.
    bool exiting = false;
    // A text was dropped before its line's end: the rest of that line goes too (stdout, stderr).
    bool cutting[2] = {false, false};
    // In a fork's child, the parent's queue it replaced (still reachable, as nothing frees it).
    Queue* parents = nullptr;
};

// A fork's child gets a queue of its own (the writer is not in it, and the parent writes what
// it queued); the one before is left as it was, never destroyed.
Queue* current = nullptr;

void beforeFork();
void afterForkInParent();
void afterForkInChild();
void atTheExit();

Queue& queue()
{
    static const bool made = [] {
        current = new Queue;
        ::pthread_atfork(&beforeFork, &afterForkInParent, &afterForkInChild);
        std::atexit(&atTheExit);
        return true;
    }();
    (void)made;
    return *current;
}

// -- its writer ---------------------------------------------------------------------------------

// A piece at most a pipe takes whole, so that progress is seen piece by piece.
constexpr std::size_t kPiece = 4096;

void writeOut(Queue* q)
{
    Thread::nameCallingThread("demo terminal");
    std::unique_lock<std::mutex> lock(q->mutex);
    for (;;) {
        q->changed.wait(lock, [q] { return !q->entries.empty(); });
        const Entry entry = std::move(q->entries.front());
        q->entries.pop_front();
        q->bytes -= entry.text.size();
        q->writing = true;
        std::size_t done = 0;
        while (done < entry.text.size()) {
            lock.unlock();
            const ssize_t n = ::write(entry.fd, entry.text.data() + done, std::min(kPiece, entry.text.size() - done));
            const int error = errno;
            lock.lock();
            if (n < 0 && error == EINTR)
                continue;
            // The reader has gone (or there is none): the rest is dropped.
            if (n <= 0)
                break;
            done += std::size_t(n);
            q->taken += std::uint64_t(n);
            q->changed.notify_all();
        }
        q->writing = false;
        q->changed.notify_all();
    }
}

// The writer takes no signal meant for the program (its stops, a broken pipe's): it starts
// with them blocked. Faults are never blocked: they still end the process with its report.
bool startWriter(Queue& q)
{
    sigset_t blocked;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        sigdelset(&blocked, fault);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    bool started = true;
    try {
        // Never joined: the process may end on any thread, past every object.
        std::thread(&writeOut, &q).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    q.writerStarted = started;
    return started;
}

// -- the process's fork and exit -------------------------------------------------------------

void beforeFork()
{
    queue().mutex.lock();
}

void afterForkInParent()
{
    current->mutex.unlock();
}

void afterForkInChild()
{
    Queue* fresh = new Queue;
    fresh->limit = current->limit;
    fresh->parents = current;
    current = fresh;
}

void atTheExit()
{
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.exiting = true;
    }
    giveTheTerminalItsTime();
}

} // namespace

// -- the calls -----------------------------------------------------------------------------------

void toTerminal(int fd, const char* text, std::size_t length)
{
    if (!text || length == 0)
        return;
    Queue& q = queue();
    bool late = false;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        bool& cutting = q.cutting[fd == STDERR_FILENO ? 1 : 0];
        if (cutting || q.bytes + length > q.limit) {
            cutting = text[length - 1] != '\n';
            return;
        }
        if (q.writerStarted || startWriter(q)) {
            if (!q.entries.empty() && q.entries.back().fd == fd)
                q.entries.back().text.append(text, length);
            else
                q.entries.push_back({fd, std::string(text, length)});
            q.bytes += length;
            late = q.exiting;
            q.changed.notify_all();
            text = nullptr;
        }
    }
    // No thread to be had: written here, as the output was before it had one.
    if (text)
        writeAll(fd, text, length);
    if (late)
        giveTheTerminalItsTime();
}

void giveTheTerminalItsTime()
{
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    const auto stall = std::chrono::duration_cast<Clock::duration>(Seconds(kTerminalStallSeconds));
    const auto most = std::chrono::duration_cast<Clock::duration>(Seconds(kTerminalMostSeconds));
    Queue& q = queue();
    std::unique_lock<std::mutex> lock(q.mutex);
    if (q.taken == q.stalledAt)
        return;
    const auto began = Clock::now();
    std::uint64_t seen = q.taken;
    auto quietUntil = began + stall;
    while (!q.entries.empty() || q.writing) {
        const auto now = Clock::now();
        if (q.taken != seen) {
            seen = q.taken;
            quietUntil = now + stall;
        }
        const auto until = std::min(quietUntil, began + most);
        if (now >= until) {
            q.stalledAt = q.taken;
            return;
        }
        q.changed.wait_until(lock, until);
    }
}

void setTerminalQueueLimitForTest(std::size_t bytes)
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.limit = bytes ? bytes : kTerminalQueueLimit;
}

std::size_t terminalQueuedBytes()
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.bytes;
}

} // namespace platform
