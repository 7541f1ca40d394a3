// A fatal signal's report: one line on stderr, the backtrace in the log, and the end by the
// same signal; one report at a time, and one that cannot end cut short at its deadline. Each
// case runs in a forked child that installs the report as the program does and then dies its
// own way, from inside, as a crash does.
#include "platform/os/DebugOutput.h"
#include "platform/os/FatalSignalReport.h"
#include "platform/os/SignalSafeText.h"
#include "platform/os/WriteAll.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

void describeForTest(SignalSafeText& line, const char* signalWords)
{
    line.add("test: died of ").add(signalWords).add(" in frame ").addNumber(7);
}

void abortNow()
{
    std::abort();
}

void writeToAPageNoneMayTouch()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

// A page mapped past the end of an empty file: reading it is a bus error.
void readPastAFilesEnd()
{
    std::FILE* file = std::tmpfile();
    void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, ::fileno(file), 0);
    (void)*static_cast<volatile char*>(page);
}

void executeATrap()
{
    __builtin_trap();
}

// Dividing by zero is the sanitizer's to report in a checked build: the signal comes as the
// processor's would.
void raiseArithmeticFault()
{
    std::raise(SIGFPE);
}

// Ctrl-\ on the terminal, or a kill -QUIT.
void quitNow()
{
    std::raise(SIGQUIT);
}

// On a terminal: says it is ready there, then waits for the terminal's quit key (Ctrl-\).
void waitForTheQuitKey()
{
    writeAll(STDOUT_FILENO, "ready\n", 6);
    for (;;)
        ::pause();
}

// Read at every call, so the compiler sees an end it cannot rule out.
volatile bool keepRecursing = true;

[[gnu::noinline]] int recurseUntilTheStackEnds(volatile char* above)
{
    volatile char block[512];
    block[0] = above ? above[1] : 0;
    if (!keepRecursing)
        return block[0];
    return recurseUntilTheStackEnds(block) + block[2];
}

void overflowTheStack()
{
    recurseUntilTheStackEnds(nullptr);
}

struct FatalDeath {
    const char* what;
    void (*die)();
    int signal;
    const char* words;
    // How the log's detail line begins: the address at fault, or the sender.
    const char* detail;
    // The fewest frames the backtrace holds, and a function it names (or null).
    int frames;
    const char* named;
};

// The overflowed stack is walked from the handler's own: far more frames than a plain call.
const FatalDeath fatalDeaths[] = {
    {"abort, as a damaged heap ends the program", &abortNow, SIGABRT, "SIGABRT (abort)", "Sent by process ", 3,
     "(abort+0x"},
    {"a write to a page none may touch", &writeToAPageNoneMayTouch, SIGSEGV, "SIGSEGV (segmentation fault)",
     "At address 0x", 3, nullptr},
    {"a stack overflow", &overflowTheStack, SIGSEGV, "SIGSEGV (segmentation fault)", "At address 0x", 100, nullptr},
    {"a read past a mapped file's end", &readPastAFilesEnd, SIGBUS, "SIGBUS (bus error)", "At address 0x", 3, nullptr},
    {"a trap instruction", &executeATrap, SIGILL, "SIGILL (illegal instruction)", "At address 0x", 3, nullptr},
    {"an arithmetic fault", &raiseArithmeticFault, SIGFPE, "SIGFPE (arithmetic fault)", "Sent by process ", 3,
     nullptr},
    {"a quit asked for", &quitNow, SIGQUIT, "SIGQUIT (quit)", "Sent by process ", 3, nullptr},
};

// A quit the program was started with ignored (a script's `./demo &`) stays ignored: the
// process goes on past it.
void quitWhileIgnored()
{
    std::raise(SIGQUIT);
    std::fputs("went on\n", stderr);
}

// Two threads die at once. The second spins (it never sleeps) until the first one's report
// lets it die of SIGFPE; the first reports on only once the second sleeps, in its own handler.
std::atomic<pid_t> secondThread{0};
std::atomic<bool> secondMayDie{false};

// Whether a thread of this process sleeps, read from /proc as a handler may (open, read, close).
bool threadSleeps(pid_t thread)
{
    SignalSafeText path;
    path.add("/proc/self/task/").addNumber(thread).add("/stat");
    const int fd = ::open(path.text(), O_RDONLY);
    if (fd < 0)
        return false;
    char stat[512] = {};
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    // "tid (name) S ...": the state follows the name's closing parenthesis.
    const char* state = nullptr;
    for (ssize_t i = 0; i < n; ++i)
        if (stat[i] == ')')
            state = stat + i + 2;
    return state && state < stat + n && *state == 'S';
}

void describeOnceTheSecondThreadWaits(SignalSafeText& line, const char* signalWords)
{
    secondMayDie.store(true);
    while (!threadSleeps(secondThread.load())) {
        timespec pause{0, 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    describeForTest(line, signalWords);
}

void abortWhileAnotherThreadDies()
{
    std::thread([] {
        secondThread.store(::gettid());
        while (!secondMayDie.load()) {
        }
        std::raise(SIGFPE);
    }).detach();
    while (!secondThread.load()) {
    }
    abortNow();
}

// The same two threads, but the first one's report never ends (held up for good, as on a lock
// another thread keeps): it is cut short at its deadline once the second waits.
void describeNeverOnceTheSecondThreadWaits(SignalSafeText& line, const char* signalWords)
{
    describeOnceTheSecondThreadWaits(line, signalWords);
    for (;;) {
        timespec pause{1, 0};
        ::nanosleep(&pause, nullptr);
    }
}

// A fault inside the report, as a damaged value read while the line is made would be.
std::atomic<int> describeCalls{0};

void describeFaultingTheFirstTime(SignalSafeText& line, const char* signalWords)
{
    if (describeCalls.fetch_add(1) == 0)
        writeToAPageNoneMayTouch();
    describeForTest(line, signalWords);
}

// A thread loads a library whose constructor never returns, so the loader's lock stays held,
// and then the program aborts: the report's backtrace needs that lock.
void abortWhileALoadHoldsTheLoadersLock()
{
    int notice[2];
    if (::pipe(notice) != 0)
        ::_exit(2);
    ::setenv("ENGINE_LOADER_LOCK_NOTICE_FD", std::to_string(notice[1]).c_str(), 1);
    std::thread([] { ::dlopen(LOADER_LOCK_HOLDER, RTLD_NOW); }).detach();
    char byte = 0;
    if (::read(notice[0], &byte, 1) != 1)
        ::_exit(2);
    abortNow();
}

// How the child starts, beyond the report's describer and deadline.
struct ChildStart {
    FatalSignalDescriber describe = &describeForTest;
    unsigned deadlineSeconds = kReportDeadlineSeconds;
    // A signal ignored when the report is installed, as a program started with it ignored has it.
    int ignored = 0;
    // On a pseudo-terminal of its own, the foreground there, as a shell starts a program: its
    // quit key is pressed once the child says it is ready.
    bool onATerminal = false;
    // stderr a pipe filled to its brim that nobody reads (a reader that stopped reading).
    bool stderrFull = false;
};

// stderr made a pipe that takes nothing more: filled, with its reader kept open and never read.
void fillStderr()
{
    int ends[2];
    if (::pipe(ends) != 0)
        ::_exit(2);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const char block[4096] = {};
    while (::write(ends[1], block, sizeof block) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, 0);
    ::dup2(ends[1], STDERR_FILENO);
}

// Waits (a hang guard only) for the child on the terminal to say it is ready, then presses the
// terminal's quit key; false when it never said so.
bool pressTheQuitKeyOnceReady(int master)
{
    std::string shown;
    const auto started = std::chrono::steady_clock::now();
    while (shown.find("ready") == std::string::npos) {
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(30))
            return false;
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        shown.append(chunk, std::size_t(n));
    }
    termios terminal{};
    if (::tcgetattr(master, &terminal) != 0)
        return false;
    const char quit = char(terminal.c_cc[VQUIT]);
    return ::write(master, &quit, 1) == 1;
}

// What a child that died left: its end, its stderr and its log; hung when it had not ended
// after the hang guard.
struct DeathRemains {
    int status = 0;
    bool hung = false;
    std::string err;
    std::string log;
};

// Only guards against a hang: many times what a child takes, and 30 times the shortest deadline.
constexpr auto kHangGuard = std::chrono::seconds(30);

DeathRemains dieInChild(void (*die)(), bool withLog, const ChildStart& start = {})
{
    TempDirectory dir;
    const std::string errPath = dir.file("stderr.txt");
    const std::string logPath = dir.file("crash.log");
    DeathRemains remains;
    if (!readyForAFork())
        return remains;
    int master = -1;
    const pid_t child = start.onATerminal ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        setDebugSink({});
        if (withLog)
            openDebugLog(logPath.c_str(), false);
        else
            closeDebugLog();
        if (start.onATerminal)
            std::signal(SIGQUIT, SIG_DFL); // as a shell starts a program in the foreground
        if (start.ignored)
            std::signal(start.ignored, SIG_IGN);
        if (start.stderrFull)
            fillStderr();
        installFatalSignalReport(start.describe, start.deadlineSeconds);
        die();
        ::_exit(0);
    }
    if (child > 0 && start.onATerminal && !pressTheQuitKeyOnceReady(master))
        ADD_FAILURE() << "the child on the terminal never said it was ready";
    const auto started = std::chrono::steady_clock::now();
    while (::waitpid(child, &remains.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - started > kHangGuard) {
            remains.hung = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &remains.status, 0);
            break;
        }
        ::usleep(10 * 1000);
    }
    if (master >= 0)
        ::close(master);
    remains.err = readWholeFile(errPath);
    if (withLog)
        remains.log = readWholeFile(logPath);
    return remains;
}

// The frames backtrace_symbols_fd wrote: lines ending in "[0x...]".
int backtraceLines(const std::string& text)
{
    static const std::regex frame(R"(\[0x[0-9a-f]+\]\n)");
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), frame), std::sregex_iterator()));
}

// The report of d in the log as the child left it: the process ended by the signal, and in the
// log the line, the detail, the thread and the frames.
void expectLogged(const FatalDeath& d, const DeathRemains& r)
{
    ASSERT_FALSE(r.hung) << r.err;
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status << "\n" << r.err;
    EXPECT_EQ(WTERMSIG(r.status), d.signal);
    const std::string line = std::string("test: died of ") + d.words + " in frame 7; backtrace in crash.log\n";
    // The log: its header, the line, the detail, then the frames.
    const std::size_t at = r.log.find(line);
    ASSERT_NE(at, std::string::npos) << r.log;
    const std::string rest = r.log.substr(at + line.size());
    EXPECT_EQ(rest.rfind(d.detail, 0), 0u) << rest;
    EXPECT_NE(rest.find(", on thread "), std::string::npos) << rest;
    EXPECT_GE(backtraceLines(rest), d.frames) << rest;
    if (d.named) {
        EXPECT_NE(rest.find(d.named), std::string::npos) << rest;
    }
    EXPECT_EQ(rest.find("cut short"), std::string::npos) << rest;
}

// The whole report of d: as logged, and the line on stderr.
void expectReport(const FatalDeath& d, const DeathRemains& r)
{
    expectLogged(d, r);
    EXPECT_EQ(r.err, std::string("test: died of ") + d.words + " in frame 7; backtrace in crash.log\n");
}

} // namespace

TEST(FatalSignalReport, EachFatalSignalPrintsOneLineLogsItsBacktraceAndEndsTheProcessByTheSignal)
{
    for (const FatalDeath& d : fatalDeaths) {
        SCOPED_TRACE(d.what);
        expectReport(d, dieInChild(d.die, true));
    }
}

// A program started with a fault's signal ignored (by whatever started it) still reports the
// fault: the signal comes from the fault itself, and without the report it ends the process
// all the same, silently. Only the quit, which is sent, stays ignored (the case below).
TEST(FatalSignalReport, AFaultIgnoredAtTheStartIsReportedAllTheSame)
{
    for (const FatalDeath& d : fatalDeaths) {
        if (d.signal == SIGQUIT)
            continue;
        SCOPED_TRACE(d.what);
        ChildStart ignored;
        ignored.ignored = d.signal;
        expectReport(d, dieInChild(d.die, true, ignored));
    }
}

// Ctrl-\ on the program's terminal: the terminal sends the quit, and the log says so rather
// than give an address at fault, which a sent signal has none of.
TEST(FatalSignalReport, TheTerminalsQuitKeyIsReportedAsSentByTheTerminal)
{
    const FatalDeath quitKey{"the terminal's quit key", &waitForTheQuitKey, SIGQUIT, "SIGQUIT (quit)",
                             "Sent by the terminal (its quit key), on thread ", 3, nullptr};
    ChildStart onATerminal;
    onATerminal.onATerminal = true;
    const DeathRemains r = dieInChild(quitKey.die, true, onATerminal);
    expectReport(quitKey, r);
    EXPECT_EQ(r.log.find("At address"), std::string::npos) << r.log;
}

// A stderr that takes nothing (a pipe nobody reads, a terminal held by Ctrl-S) holds no crash:
// the log has the whole report, and the process ends by its signal, never cut short at the
// report's deadline.
TEST(FatalSignalReport, AStderrThatTakesNothingHoldsNoCrash)
{
    ChildStart full;
    full.stderrFull = true;
    for (const FatalDeath& d : {fatalDeaths[0], fatalDeaths[1]}) {
        SCOPED_TRACE(d.what);
        expectLogged(d, dieInChild(d.die, true, full));
    }
}

// With no log open, the backtrace follows the line on stderr.
TEST(FatalSignalReport, WithoutALogTheBacktraceFollowsTheLineOnStderr)
{
    const DeathRemains r = dieInChild(&abortNow, false);
    ASSERT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGABRT) << r.status;
    const std::string line = "test: died of SIGABRT (abort) in frame 7; backtrace follows\n";
    ASSERT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    EXPECT_GE(backtraceLines(r.err), 3) << r.err;
}

TEST(FatalSignalReport, AQuitIgnoredAtTheInstallationStaysIgnored)
{
    ChildStart ignored;
    ignored.ignored = SIGQUIT;
    const DeathRemains r = dieInChild(&quitWhileIgnored, true, ignored);
    ASSERT_TRUE(WIFEXITED(r.status)) << "status " << r.status << "\n" << r.err;
    EXPECT_EQ(r.err, "went on\n");
}

TEST(FatalSignalReport, OnlyTheFatalSignalsHaveWords)
{
    EXPECT_STREQ(fatalSignalWords(SIGSEGV), "SIGSEGV (segmentation fault)");
    EXPECT_EQ(fatalSignalWords(SIGTERM), nullptr);
    EXPECT_EQ(fatalSignalWords(SIGINT), nullptr);
}

// A second thread's fatal signal waits while the first thread reports: the process ends by the
// first signal, its report whole.
TEST(FatalSignalReport, AnotherThreadsSignalWaitsForTheReportUnderWay)
{
    const DeathRemains r = dieInChild(&abortWhileAnotherThreadDies, true, {&describeOnceTheSecondThreadWaits});
    ASSERT_FALSE(r.hung);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status << "\n" << r.err;
    EXPECT_EQ(WTERMSIG(r.status), SIGABRT) << r.err;
    const std::string line = "test: died of SIGABRT (abort) in frame 7; backtrace in crash.log\n";
    EXPECT_EQ(r.err, line);
    const std::size_t at = r.log.find(line);
    ASSERT_NE(at, std::string::npos) << r.log;
    EXPECT_GE(backtraceLines(r.log.substr(at)), 3) << r.log;
}

// A fault inside the report ends the process at once by that fault's signal: the report is not
// begun again on the same thread, so nothing is printed.
TEST(FatalSignalReport, AFaultInsideTheReportEndsTheProcessWithoutASecondReport)
{
    const DeathRemains r = dieInChild(&abortNow, true, {&describeFaultingTheFirstTime});
    ASSERT_FALSE(r.hung);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status << "\n" << r.err;
    EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(backtraceLines(r.log), 0) << r.log;
}

// A report held up for good (here its backtrace, on the loader's lock, which a library's
// constructor on another thread never gives back) is cut short at its deadline: the process
// still ends by its signal, the line printed and the log saying where the report stopped.
TEST(FatalSignalReport, AReportHeldUpOnALockEndsAtItsDeadline)
{
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "ThreadSanitizer delivers the deadline's alarm only at a call it intercepts, which a "
                        "report waiting on the loader's lock never makes";
    const DeathRemains r = dieInChild(&abortWhileALoadHoldsTheLoadersLock, true, {&describeForTest, 1});
    ASSERT_FALSE(r.hung) << "the report never ended\n" << r.err;
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status << "\n" << r.err;
    EXPECT_EQ(WTERMSIG(r.status), SIGABRT);
    const std::string line = "test: died of SIGABRT (abort) in frame 7; backtrace in crash.log\n";
    EXPECT_EQ(r.err, line);
    const std::size_t at = r.log.find(line);
    ASSERT_NE(at, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("(the report did not end within 1 s: cut short here)\n", at), std::string::npos) << r.log;
}

// The second thread waits longer than the deadline of the report under way (twice it): a report
// held up for good still ends at its deadline, by its own signal and with its note, not by the
// waiting thread's signal the moment that thread stops waiting. The report begins its deadline
// before the second thread may die, so the deadline always comes first; the time it takes is the
// deadline's, whatever the machine's load.
TEST(FatalSignalReport, AnotherThreadsSignalWaitsPastTheDeadlineOfTheReportUnderWay)
{
    constexpr unsigned kDeadline = 2;
    const DeathRemains r =
        dieInChild(&abortWhileAnotherThreadDies, true, {&describeNeverOnceTheSecondThreadWaits, kDeadline});
    ASSERT_FALSE(r.hung);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status << "\n" << r.err;
    EXPECT_EQ(WTERMSIG(r.status), SIGABRT) << "the waiting thread ended the process before the report's deadline";
    EXPECT_NE(r.log.find("(the report did not end within 2 s: cut short here)\n"), std::string::npos) << r.log;
}
