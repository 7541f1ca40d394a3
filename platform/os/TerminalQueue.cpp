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
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Sections: the queue; a piece written; the streams' threads; the process's fork and exit;
// the calls.

namespace platform {

namespace {

// -- the queue --------------------------------------------------------------------------------

constexpr int kOut = 0;
constexpr int kErr = 1;
constexpr int kStreams = 2;

// No text: after every order given.
constexpr std::uint64_t kNone = ~std::uint64_t(0);

// Texts of one stream in a row, with nothing for the other stream between them, share an
// entry. Each entry bears its place in the order the texts were given over both streams.
struct Entry {
    std::uint64_t order;
    std::string text;
    // What of it the stream has taken.
    std::size_t done = 0;
};

struct Stream {
    int fd = -1;
    std::deque<Entry> entries;
    // Bytes queued and not yet taken up by a write under way.
    std::size_t bytes = 0;
    // A thread writes a piece of the front entry (its order), else kNone.
    std::uint64_t writing = kNone;
    // The stream's progress, counted in bytes, so that a slow reader that still takes
    // something is told from one that takes nothing.
    std::uint64_t taken = 0;
    // taken when an end last stopped waiting for the stream as it took nothing.
    std::uint64_t stalledAt = kNone;
    // A text was dropped before its line's end: the rest of that line goes too.
    bool cutting = false;
    // The stream's thread runs its loop, and a thread is left to join.
    bool writerRunning = false;
    bool writerToJoin = false;
    pthread_t writer{};
};

struct Queue {
    std::mutex mutex;
    // Told of each text queued, each piece written and each thread's end.
    std::condition_variable changed;
    Stream streams[kStreams];
    std::size_t limit = kTerminalQueueLimit;
    std::uint64_t nextOrder = 0;
    // The exit's own chance is under way or past: each later text gets one too.
    bool exiting = false;
    // In a fork's child, the parent's queue it replaced (still reachable, as nothing frees it).
    Queue* parents = nullptr;
    Queue()
    {
        streams[kOut].fd = STDOUT_FILENO;
        streams[kErr].fd = STDERR_FILENO;
    }
};

// A fork's child gets a queue of its own (the threads are not in it, and the parent writes what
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

// The first text of the stream not yet written whole, kNone without one.
std::uint64_t firstUnwritten(const Stream& s)
{
    return s.entries.empty() ? kNone : s.entries.front().order;
}

bool pending(const Stream& s)
{
    return !s.entries.empty();
}

// stdout and stderr are one file (a terminal, or a file both were pointed at).
bool oneFile(int a, int b)
{
    struct stat first {};
    struct stat second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The stream's front text may be written now: nobody writes it, and where both streams are one
// file, no text given before it waits in the other.
bool mayWriteFront(const Queue& q, int index)
{
    const Stream& s = q.streams[index];
    if (s.entries.empty() || s.writing != kNone)
        return false;
    const Stream& other = q.streams[1 - index];
    return firstUnwritten(other) > s.entries.front().order || !oneFile(s.fd, other.fd);
}

// -- a piece written --------------------------------------------------------------------------

// A piece at most a pipe takes whole once poll(2) says it takes anything, so that progress is
// seen piece by piece.
constexpr std::size_t kPiece = 4096;

// A write from a thread that may take the signal of a reader gone: the signal is held back
// and taken off again, so that only the error says it.
ssize_t writeHoldingBrokenPipe(int fd, const char* data, std::size_t length)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    sigset_t waiting;
    sigpending(&waiting);
    const bool wasWaiting = sigismember(&waiting, SIGPIPE) == 1;
    const ssize_t n = ::write(fd, data, length);
    const int error = errno;
    if (n < 0 && error == EPIPE && !wasWaiting) {
        const timespec none{0, 0};
        while (::sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return n;
}

// Writes the next piece of the stream's front text, the lock let go meanwhile. A reader that
// has gone (or none there) drops the rest of that text. False where the stream took nothing
// and asks to be tried again (a descriptor another process made non-blocking).
bool writePiece(Queue& q, int index, std::unique_lock<std::mutex>& lock, bool streamsThread)
{
    Stream& s = q.streams[index];
    Entry& front = s.entries.front();
    const std::uint64_t order = front.order;
    char piece[kPiece];
    const std::size_t length = std::min(kPiece, front.text.size() - front.done);
    std::memcpy(piece, front.text.data() + front.done, length);
    s.writing = order;
    s.bytes -= length;
    lock.unlock();
    ssize_t n;
    do {
        n = streamsThread ? ::write(s.fd, piece, length) : writeHoldingBrokenPipe(s.fd, piece, length);
    } while (n < 0 && errno == EINTR);
    const bool again = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    lock.lock();
    // Texts may have joined the entry meanwhile; it is still the front one.
    Entry& written = s.entries.front();
    s.writing = kNone;
    if (n > 0) {
        written.done += std::size_t(n);
        s.bytes += length - std::size_t(n);
        s.taken += std::uint64_t(n);
    } else if (again) {
        s.bytes += length;
    } else {
        s.bytes -= written.text.size() - written.done - length;
        written.done = written.text.size();
    }
    if (written.done == written.text.size())
        s.entries.pop_front();
    q.changed.notify_all();
    return !again;
}

// -- the streams' threads ---------------------------------------------------------------------

struct WriterStart {
    Queue* q;
    int index;
};

void* writeOut(void* argument)
{
    const WriterStart start = *static_cast<WriterStart*>(argument);
    delete static_cast<WriterStart*>(argument);
    Queue& q = *start.q;
    Stream& s = q.streams[start.index];
    Thread::nameCallingThread(start.index == kErr ? "demo stderr" : "demo stdout");
    std::unique_lock<std::mutex> lock(q.mutex);
    for (;;) {
        q.changed.wait(lock, [&] { return !pending(s) || mayWriteFront(q, start.index); });
        if (!pending(s))
            break;
        if (!writePiece(q, start.index, lock, true)) {
            lock.unlock();
            pollfd ready{s.fd, POLLOUT, 0};
            ::poll(&ready, 1, 1000);
            lock.lock();
        }
    }
    s.writerRunning = false;
    q.changed.notify_all();
    return nullptr;
}

// Threads whose loop has ended are joined (each is past its last hold of the lock, so the join
// waits for nothing): no ended thread is left to a fork or to the process's end.
void joinEndedWriters(Queue& q)
{
    for (Stream& s : q.streams) {
        if (s.writerToJoin && !s.writerRunning) {
            ::pthread_join(s.writer, nullptr);
            s.writerToJoin = false;
        }
    }
}

// The stream's thread takes no signal meant for the program (its stops, a broken pipe's): it
// starts with them blocked. Faults are never blocked: they still end the process with its
// report. A thread that ended before is joined first.
bool startWriter(Queue& q, int index)
{
    Stream& s = q.streams[index];
    joinEndedWriters(q);
    sigset_t blocked;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        sigdelset(&blocked, fault);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    auto* start = new WriterStart{&q, index};
    const bool started = ::pthread_create(&s.writer, nullptr, &writeOut, start) == 0;
    if (!started)
        delete start;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    s.writerRunning = started;
    s.writerToJoin = started;
    return started;
}

// -- the process's fork and exit -------------------------------------------------------------

using Clock = std::chrono::steady_clock;

Clock::duration seconds(double value)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

void beforeFork()
{
    Queue& q = queue();
    q.mutex.lock();
    joinEndedWriters(q);
}

void afterForkInParent()
{
    current->mutex.unlock();
}

void afterForkInChild()
{
    // The lock the fork was made under is let go here too: the child's queue is a new one, and
    // the old lock held for good would read as a lock never released.
    current->mutex.unlock();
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
    // A stream's thread that has written all leaves its loop at once: it is let end and is
    // joined, so that no ended thread is left behind at the process's end. One still writing
    // to a stream that takes nothing is left as it is.
    std::unique_lock<std::mutex> lock(q.mutex);
    q.changed.wait_for(lock, seconds(kTerminalStallSeconds), [&] {
        for (const Stream& s : q.streams) {
            if (!pending(s) && s.writerRunning)
                return false;
        }
        return true;
    });
    joinEndedWriters(q);
}

int millisecondsUntil(Clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return int(std::clamp<long long>(left + 1, 0, 60 * 1000));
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
        Stream& s = q.streams[fd == STDERR_FILENO ? kErr : kOut];
        if (s.cutting || s.bytes + length > q.limit) {
            s.cutting = text[length - 1] != '\n';
            return;
        }
        // Past the exit's chance no thread is started: the text gets a chance of its own below,
        // written by the caller.
        if (q.exiting || s.writerRunning || startWriter(q, fd == STDERR_FILENO ? kErr : kOut)) {
            if (!s.entries.empty() && s.entries.back().order + 1 == q.nextOrder)
                s.entries.back().text.append(text, length);
            else
                s.entries.push_back({q.nextOrder++, std::string(text, length)});
            s.bytes += length;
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

TerminalTime giveTheTerminalItsTime()
{
    Queue& q = queue();
    std::unique_lock<std::mutex> lock(q.mutex);
    const auto began = Clock::now();
    const auto most = began + seconds(kTerminalMostSeconds);
    struct Watch {
        std::uint64_t seen = 0;
        Clock::time_point quietUntil;
        // Not waited for in this call: found taking nothing, before or now.
        bool left = false;
    };
    Watch watch[kStreams];
    bool gaveUp = false;
    for (int i = 0; i < kStreams; ++i) {
        watch[i].seen = q.streams[i].taken;
        watch[i].quietUntil = began + seconds(kTerminalStallSeconds);
        watch[i].left = q.streams[i].taken == q.streams[i].stalledAt;
    }
    for (;;) {
        const auto now = Clock::now();
        auto until = most;
        bool waiting = false;
        for (int i = 0; i < kStreams; ++i) {
            Stream& s = q.streams[i];
            if (!pending(s) || watch[i].left)
                continue;
            if (s.taken != watch[i].seen) {
                watch[i].seen = s.taken;
                watch[i].quietUntil = now + seconds(kTerminalStallSeconds);
            }
            if (now >= watch[i].quietUntil || now >= most) {
                s.stalledAt = s.taken;
                watch[i].left = true;
                gaveUp = true;
                continue;
            }
            waiting = true;
            until = std::min(until, watch[i].quietUntil);
        }
        if (!waiting)
            break;
        // What no stream's thread is writing is written here, as soon as its stream takes it:
        // the end waits for no other thread to be scheduled.
        pollfd ready[kStreams];
        int streamOf[kStreams];
        nfds_t count = 0;
        for (int i = 0; i < kStreams; ++i) {
            if (!watch[i].left && mayWriteFront(q, i)) {
                ready[count] = {q.streams[i].fd, POLLOUT, 0};
                streamOf[count++] = i;
            }
        }
        if (count == 0) {
            q.changed.wait_until(lock, until);
            continue;
        }
        lock.unlock();
        const int polled = ::poll(ready, count, millisecondsUntil(until));
        lock.lock();
        if (polled <= 0)
            continue;
        // Each stream that takes something gets a piece, the earlier text first.
        if (count == 2 && firstUnwritten(q.streams[streamOf[1]]) < firstUnwritten(q.streams[streamOf[0]])) {
            std::swap(ready[0], ready[1]);
            std::swap(streamOf[0], streamOf[1]);
        }
        for (nfds_t k = 0; k < count; ++k) {
            if (ready[k].revents != 0 && mayWriteFront(q, streamOf[k]))
                writePiece(q, streamOf[k], lock, false);
        }
    }
    bool left = false;
    for (const Stream& s : q.streams)
        left = left || pending(s);
    joinEndedWriters(q);
    return !left ? TerminalTime::Written : gaveUp ? TerminalTime::GaveUp : TerminalTime::PassedOver;
}

bool settleTerminalWriters(double within)
{
    Queue& q = queue();
    std::unique_lock<std::mutex> lock(q.mutex);
    const auto until = Clock::now() + seconds(within);
    const bool settled = q.changed.wait_until(lock, until, [&] {
        for (const Stream& s : q.streams) {
            if (pending(s) || s.writing != kNone || s.writerRunning)
                return false;
        }
        return true;
    });
    if (!settled)
        return false;
    joinEndedWriters(q);
    return true;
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
    std::size_t bytes = 0;
    for (const Stream& s : q.streams)
        bytes += s.bytes;
    return bytes;
}

} // namespace platform
