#include "platform/os/FatalSignalReport.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/SignalSafeText.h"
#include "platform/os/WriteAll.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <execinfo.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

// The handler calls only what a signal handler may: write, poll, sigaction, pthread_sigmask,
// raise, alarm, nanosleep, and reads of values prepared at the installation. backtrace is safe once
// its unwinder is loaded, which the installation does; backtrace_symbols_fd writes to the
// descriptor without allocating.
//
// Two locks remain that the report may wait on for good: the loader's, under which
// backtrace_symbols_fd looks each frame up (dladdr) and which a thread inside dlopen or dlclose
// holds, and the unwinder's, which backtrace takes once code generated at run time (the
// rasteriser's) has registered its frames. So the report has a deadline (alarm): past it the
// report is cut short and the process ends by its signal all the same.

namespace platform {

namespace {

struct Reported {
    int signal;
    const char* words;
};
constexpr Reported kReported[] = {
    {SIGSEGV, "SIGSEGV (segmentation fault)"}, {SIGBUS, "SIGBUS (bus error)"},
    {SIGABRT, "SIGABRT (abort)"},              {SIGFPE, "SIGFPE (arithmetic fault)"},
    {SIGILL, "SIGILL (illegal instruction)"},
    // Ctrl-\ on the terminal, asking for a core: reported as a crash is, then its core made.
    {SIGQUIT, "SIGQUIT (quit)"},
};

// A signal only another process or the terminal sends: one the program was started with
// ignored stays ignored, as with the standard tools. A fault comes whatever is set, so those
// are always taken.
bool sentOnly(int signal)
{
    return signal == SIGQUIT;
}

constexpr int kMaxFrames = 256;
constexpr std::size_t kSignalStackBytes = 128 * 1024;

std::atomic<FatalSignalDescriber> describer{nullptr};
// The thread whose report is under way (0: none): a second thread's fatal signal waits for
// the first to end the process, and a fault inside the report ends it at once.
std::atomic<pid_t> reportingThread{0};
// The signal being reported, which the deadline ends the process by.
std::atomic<int> reportedSignal{0};
std::atomic<unsigned> deadlineSeconds{kReportDeadlineSeconds};
char programPath[1024] = "";
alignas(64) char signalStack[kSignalStackBytes];

// Whether fd may be written now. A stderr whose reader stopped reading (a pipe nobody reads,
// a terminal held by Ctrl-S) must not hold the crash: what it cannot take now is not written.
// Past that, the deadline bounds a write it takes only in part.
bool mayWrite(int fd)
{
    if (fd != STDERR_FILENO)
        return true;
    pollfd ready{fd, POLLOUT, 0};
    return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0;
}

void writeText(int fd, const SignalSafeText& text)
{
    if (mayWrite(fd))
        writeAll(fd, text.text(), text.size());
}

// The report's destination for the backtrace: the log, or stderr without one.
int backtraceDescriptor()
{
    const int log = debugLogDescriptor();
    return log >= 0 ? log : STDERR_FILENO;
}

// What the log gets beyond the line: how the signal came, on which thread, and the frames.
void writeDetail(int fd, const siginfo_t* info)
{
    if (!mayWrite(fd))
        return;
    SignalSafeText detail;
    if (info && info->si_code <= 0)
        detail.add("Sent by process ").addNumber(info->si_pid);
    else if (info && sentOnly(info->si_signo))
        detail.add("Sent by the terminal (its quit key)");
    else if (info)
        detail.add("At address ").addHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    char threadName[17] = {};
    ::prctl(PR_GET_NAME, threadName, 0UL, 0UL, 0UL);
    detail.add(info ? ", on thread " : "On thread ").addNumber(::gettid()).add(" (").add(threadName).add(")\n");
    detail.add("Backtrace of that thread, innermost first; for a line \"demo(+0x1234) [...]\", addr2line -Cfi -e ")
        .add(*programPath ? programPath : "demo")
        .add(" 0x1234 names the function and line:\n");
    writeText(fd, detail);
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
}

void report(int signal, const siginfo_t* info)
{
    const int log = debugLogDescriptor();
    SignalSafeText line;
    const char* words = fatalSignalWords(signal);
    if (FatalSignalDescriber describe = describer.load())
        describe(line, words);
    else
        line.add(words);
    char logName[256];
    debugLogName(logName, sizeof logName);
    if (log >= 0)
        line.add("; backtrace in ").add(logName);
    else
        line.add("; backtrace follows");
    line.add("\n");
    // The log first: it keeps the line whatever stderr does.
    if (log >= 0)
        writeText(log, line);
    writeText(STDERR_FILENO, line);
    writeDetail(backtraceDescriptor(), info);
}

void restoreDefaultAction(int signal)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
}

void unblockOnThisThread(int signal)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// The report is past its deadline, on whichever thread the alarm came to: the process ends by
// the reported signal now, from inside this handler, so the signal is let through here.
void onReportDeadline(int)
{
    SignalSafeText note;
    note.add("(the report did not end within ").addNumber(deadlineSeconds.load()).add(" s: cut short here)\n");
    writeText(backtraceDescriptor(), note);
    const int signal = reportedSignal.load();
    restoreDefaultAction(signal);
    unblockOnThisThread(signal);
    ::raise(signal);
}

// The alarm comes to the reporting thread at least (the program's other threads may block it).
void startDeadline(int signal)
{
    reportedSignal.store(signal);
    struct sigaction onDeadline {};
    onDeadline.sa_handler = &onReportDeadline;
    onDeadline.sa_flags = SA_ONSTACK;
    sigemptyset(&onDeadline.sa_mask);
    ::sigaction(SIGALRM, &onDeadline, nullptr);
    unblockOnThisThread(SIGALRM);
    ::alarm(deadlineSeconds.load());
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    const pid_t self = ::gettid();
    pid_t idle = 0;
    if (reportingThread.compare_exchange_strong(idle, self)) {
        startDeadline(signal);
        report(signal, info);
        ::alarm(0);
    } else if (idle != self) {
        // Another thread reports: its re-raised signal, or its deadline, ends the process.
        // Should neither, this one ends it after twice the deadline.
        for (unsigned i = 0; i < 20 * deadlineSeconds.load(); ++i) {
            timespec pause{0, 100 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    // The default action, once this handler returns and the signal is unblocked (a fault
    // comes again at the same instruction).
    restoreDefaultAction(signal);
    ::raise(signal);
}

} // namespace

const char* fatalSignalWords(int signal)
{
    for (const Reported& r : kReported)
        if (r.signal == signal)
            return r.words;
    return nullptr;
}

void installFatalSignalReport(FatalSignalDescriber describe, unsigned reportDeadlineSeconds)
{
    describer.store(describe);
    deadlineSeconds.store(reportDeadlineSeconds > 0 ? reportDeadlineSeconds : 1);
    // The first backtrace loads the unwinder, which allocates: here, not in the handler.
    void* warm[4];
    ::backtrace(warm, 4);
    const ssize_t n = ::readlink("/proc/self/exe", programPath, sizeof programPath - 1);
    programPath[n > 0 ? n : 0] = 0;

    stack_t stack{};
    stack.ss_sp = signalStack;
    stack.ss_size = sizeof signalStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = &onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const Reported& r : kReported) {
        struct sigaction before {};
        if (sentOnly(r.signal) && ::sigaction(r.signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(r.signal, &action, nullptr);
    }
}

} // namespace platform
