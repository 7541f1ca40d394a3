// A fatal signal's report: one line on stderr, the backtrace in the log, and the end by the
// same signal. Each case runs in a forked child that installs the report as the program does
// and then dies its own way, from inside, as a crash does.
#include "platform/os/DebugOutput.h"
#include "platform/os/FatalSignalReport.h"
#include "platform/os/SignalSafeText.h"

#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
};

// What a child that died left: its end, its stderr and its log.
struct DeathRemains {
    int status = 0;
    std::string err;
    std::string log;
};

DeathRemains dieInChild(void (*die)(), bool withLog)
{
    TempDirectory dir;
    const std::string errPath = dir.file("stderr.txt");
    const std::string logPath = dir.file("crash.log");
    std::fflush(nullptr);
    const pid_t child = ::fork();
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
        installFatalSignalReport(&describeForTest);
        die();
        ::_exit(0);
    }
    DeathRemains remains;
    ::waitpid(child, &remains.status, 0);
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

} // namespace

TEST(FatalSignalReport, EachFatalSignalPrintsOneLineLogsItsBacktraceAndEndsTheProcessByTheSignal)
{
    for (const FatalDeath& d : fatalDeaths) {
        SCOPED_TRACE(d.what);
        const DeathRemains r = dieInChild(d.die, true);
        ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status << "\n" << r.err;
        EXPECT_EQ(WTERMSIG(r.status), d.signal);
        const std::string line = std::string("test: died of ") + d.words + " in frame 7; backtrace in crash.log\n";
        EXPECT_EQ(r.err, line);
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

TEST(FatalSignalReport, OnlyTheFatalSignalsHaveWords)
{
    EXPECT_STREQ(fatalSignalWords(SIGSEGV), "SIGSEGV (segmentation fault)");
    EXPECT_EQ(fatalSignalWords(SIGTERM), nullptr);
    EXPECT_EQ(fatalSignalWords(SIGINT), nullptr);
}
