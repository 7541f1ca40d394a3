/*
 * One process-wide queue, guarded by a single mutex, holds the posted messages, a pending quit
 * with its exit code, the end-request flag and the window layer's pump. Posting appends a message
 * and wakes any waiter. Peeking first runs the pump without waiting, so the window layer's events
 * join the queue, then takes the front message; the quit is reported as WM_QUIT only once no other
 * message is left. The filtered peek and wait serve a modal loop: they pick out accepted messages
 * and never consume the quit. Waiting blocks in slices of at most 10 ms, in the pump or on the
 * condition variable.
 */
#include "platform/win/MessageQueue.h"

#include "platform/os/StopSignals.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

namespace {
struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<MSG> messages;
    bool quitPending = false;
    int quitCode = 0;
    bool endRequested = false;
    MessagePump pump;
};

Queue& queue()
{
    // A function-local static is built on first use, and C++ makes that first initialization
    // thread-safe.
    static Queue q;
    return q;
}

// The pump is copied under the lock and called after it is released, so a pump that posts through
// postMessage, which takes the same non-recursive mutex, does not deadlock.
MessagePump currentPump()
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.pump;
}
} // namespace

void postMessage(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.messages.push_back(MSG{hwnd, message, wParam, lParam});
    }
    q.changed.notify_all();
}

void postQuitMessage(int exitCode)
{
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.quitPending = true;
        q.quitCode = exitCode;
    }
    q.changed.notify_all();
}

bool peekMessage(MSG& msg, unsigned removeFlag)
{
    if (MessagePump pump = currentPump())
        pump(false, 0);
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.messages.empty()) {
        msg = q.messages.front();
        if (removeFlag & PM_REMOVE)
            q.messages.pop_front();
        return true;
    }
    if (q.quitPending) {
        // The quit is made from the flag, with no window and the exit code in wParam; with
        // PM_NOREMOVE the flag stays set, so the next peek reports it again.
        msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0};
        if (removeFlag & PM_REMOVE)
            q.quitPending = false;
        return true;
    }
    return false;
}

bool peekMessageIf(MSG& msg, const MessageFilter& accept)
{
    if (MessagePump pump = currentPump())
        pump(false, 0);
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        // The first accepted message in post order is taken; the loop returns right after the
        // erase, so the invalidated iterator is never used.
        if (accept(*it)) {
            msg = *it;
            q.messages.erase(it);
            return true;
        }
    }
    return false;
}

namespace {

// Waits until ready() holds, feeding the window system's events in meanwhile.
bool waitUntil(const std::function<bool(Queue&)>& ready, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // With a negative timeout the deadline is never read, because remaining stays -1 and each
    // slice is 10 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    Queue& q = queue();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            if (ready(q))
                return true;
        }
        int remaining = -1;
        if (timeoutMs >= 0) {
            // For timeoutMs 25 the slices are 10, 10 and 5 ms; after that left is at most 0 and
            // the wait reports false.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            remaining = static_cast<int>(left);
        }
        if (MessagePump pump = currentPump()) {
            // The pump blocks in the window system for at most a slice, so posts from
            // other threads are seen too.
            pump(true, remaining < 0 ? 10 : (remaining < 10 ? remaining : 10));
        } else {
            std::unique_lock<std::mutex> lock(q.mutex);
            auto slice = std::chrono::milliseconds(remaining < 0 ? 10 : (remaining < 10 ? remaining : 10));
            // The predicate is checked under the lock, and notify_all from a post or quit ends the
            // slice early.
            q.changed.wait_for(lock, slice, [&] { return ready(q); });
        }
    }
}

} // namespace

bool waitMessage(int timeoutMs)
{
    return waitUntil([](Queue& q) { return !q.messages.empty() || q.quitPending; }, timeoutMs);
}

bool waitMessageIf(const MessageFilter& accept, int timeoutMs)
{
    return waitUntil(
        [&](Queue& q) {
            // A pending quit counts as ready, so the modal loop wakes and sees isQuitPending, even
            // though peekMessageIf never hands the quit out.
            if (q.quitPending)
                return true;
            for (const MSG& msg : q.messages) {
                if (accept(msg))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

void noteEndRequested()
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.endRequested = true;
}

bool isEndRequested()
{
    // A stop signal counts from its arrival, before the window layer has taken it.
    if (stopSignalCount() > 0)
        return true;
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.endRequested;
}

bool isQuitPending()
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.quitPending;
}

void removeMessages(HWND hwnd)
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    for (auto it = q.messages.begin(); it != q.messages.end();) {
        if (it->hwnd == hwnd)
            it = q.messages.erase(it);
        else
            ++it;
    }
}

void resetMessageQueue()
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.messages.clear();
    q.quitPending = false;
    q.quitCode = 0;
    q.endRequested = false;
    // Forgetting the counted stop signals matters too: otherwise isEndRequested would keep
    // returning true after the reset.
    forgetStopSignals();
}

MessagePump setMessagePump(MessagePump pump)
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    // The old pump is returned, so a caller can put it back when it is done.
    MessagePump previous = std::move(q.pump);
    q.pump = std::move(pump);
    return previous;
}

} // namespace platform
