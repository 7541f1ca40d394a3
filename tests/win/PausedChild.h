#pragma once

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A child process of the case that only runs (paused) until the case ends it: another run's
// keeper as this process's keeper sees it, running, ended but not yet reaped, or gone.
class PausedChild {
public:
    PausedChild()
        : m_pid(::fork())
    {
        if (m_pid == 0) {
            for (;;)
                ::pause();
        }
    }
    ~PausedChild() { end(); }
    PausedChild(const PausedChild&) = delete;
    PausedChild& operator=(const PausedChild&) = delete;

    pid_t pid() const { return m_pid; }

    // Killed, and waited for until it has ended, but left unreaped: a zombie, as a keeper killed
    // alone is until its program reaps it.
    void killUnreaped()
    {
        if (m_pid <= 0 || m_unreaped)
            return;
        ::kill(m_pid, SIGKILL);
        siginfo_t info {};
        ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
        m_unreaped = true;
    }

    // Killed and reaped: gone.
    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid;
    bool m_unreaped = false;
};
