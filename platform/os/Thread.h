#pragma once

#include <functional>
#include <string>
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

    // Asks the system to run the calling thread ahead of ordinary work: round-robin real-time
    // scheduling at its lowest priority, else a nice value of -10. Empty when real-time
    // scheduling is granted; else what was refused, in the system's words, and what the
    // thread runs at.
    static std::string raiseCallingThreadPriority();
    // Names the calling thread as `top -H`, `ps -L` and a debugger list it (cut to the
    // system's 15 bytes, between UTF-8 letters).
    static void nameCallingThread(const char* name);

private:
    std::thread m_thread;
};

} // namespace platform
