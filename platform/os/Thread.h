#pragma once

#include <functional>
#include <thread>

namespace platform {

// One worker thread. Unlike a bare std::thread it is joined, never left running, when the
// owner goes away.
class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when a thread is already running or the system refuses a new one.
    bool start(std::function<void()> body);
    // Waits for the body to return; nothing happens when no thread runs or when called from
    // the thread itself.
    void join();
    bool isRunning() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

} // namespace platform
