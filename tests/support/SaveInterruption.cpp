/*
 * Runs work in a forked child whose SafeFile step hook, on the chosen call, writes one byte to a
 * pipe and pauses; the parent waits on that pipe, kills the child with SIGKILL and reaps it. The
 * counters are globals because the hook is a plain function.
 */
#include "tests/support/SaveInterruption.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

SafeFile::Step stopStep = SafeFile::Step::Create;
int stopAt = 0;
int calls = 0;
int signalPipe = -1;

// In the child: tell the parent where the save stands, then wait for the kill.
int stopHere(SafeFile::Step step, const char*)
{
    // Only calls of the chosen step are counted, from 1, so nth = 2 stops at the second such call.
    if (step == stopStep && ++calls == stopAt) {
        char reached = 1;
        // If the byte cannot be written, the child exits with status 3, which the parent reports
        // as false.
        if (::write(signalPipe, &reached, 1) == 1) {
            for (;;)
                ::pause();
        }
        ::_exit(3);
    }
    return 0;
}

} // namespace

bool killSaveAt(SafeFile::Step step, int nth, const std::function<void()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        stopStep = step;
        stopAt = nth;
        calls = 0;
        signalPipe = fds[1];
        SafeFile::setStepHook(stopHere);
        // _exit(0) ends the child without returning into the test.
        work();
        ::_exit(0);
    }
    ::close(fds[1]);
    char reached = 0;
    // The parent's write end is already closed, so this read returns 0 when the child exits
    // without reaching the step.
    const bool stopped = child > 0 && ::read(fds[0], &reached, 1) == 1;
    ::close(fds[0]);
    if (child > 0) {
        if (stopped)
            ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        return stopped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    return false;
}
