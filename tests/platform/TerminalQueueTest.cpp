// The terminal's copies of the program's lines: written in order by a thread of their own, so
// that a reader that stopped reading holds no caller and no end.
#include "platform/os/TerminalQueue.h"

#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace platform;

namespace {

// Only a guard against a hang: many times what a read of a few lines takes.
constexpr int kHangGuardMs = 60 * 1000;

// Descriptors 1 and 2 pointed elsewhere while the object lives (the queue writes to whatever
// they are when it writes). Nothing the test framework prints may be waited for meanwhile, so
// a case puts them back before it checks anything.
class Redirected {
public:
    Redirected(int target, std::initializer_list<int> which) : fds(which)
    {
        giveTheTerminalItsTime();
        for (int fd : fds) {
            saved.push_back(::dup(fd));
            ::dup2(target, fd);
        }
    }
    ~Redirected() { restore(); }
    void restore()
    {
        std::size_t i = 0;
        for (int fd : fds) {
            if (saved[i] >= 0) {
                ::dup2(saved[i], fd);
                ::close(saved[i]);
                saved[i] = -1;
            }
            ++i;
        }
    }

private:
    std::vector<int> fds;
    std::vector<int> saved;
};

// A pipe filled to its brim whose reader never reads until the case says so.
struct FullPipe {
    int read = -1;
    int write = -1;
    std::size_t filler = 0;
    FullPipe()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        read = ends[0];
        write = ends[1];
        ::fcntl(write, F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        for (ssize_t n; (n = ::write(write, block.data(), block.size())) > 0;)
            filler += std::size_t(n);
        ::fcntl(write, F_SETFL, 0);
    }
    ~FullPipe()
    {
        ::close(read);
        ::close(write);
    }
    // Reads until the pipe has given what is left of the filler and then `wanted` more bytes, or
    // the guard passes.
    std::string readPast(std::size_t wanted)
    {
        std::string got;
        char buffer[4096];
        while (got.size() < filler + wanted) {
            pollfd ready{read, POLLIN, 0};
            if (::poll(&ready, 1, kHangGuardMs) != 1)
                break;
            const ssize_t n = ::read(read, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, std::size_t(n));
        }
        const std::size_t skipped = filler;
        filler = 0;
        return got.size() >= skipped ? got.substr(skipped) : "(the filler did not come back whole)";
    }
};

// Until the writer has taken up all that was queued (it waits in its write to the full pipe).
void waitUntilTakenUp()
{
    for (int i = 0; i < kHangGuardMs && terminalQueuedBytes() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The exit case's child, and what it queues: more than a pipe holds, so that its writer cannot
// have written it all by the time the child's exit begins.
const char* const kExitChildMarker = "ENGINE_TERMINAL_QUEUE_EXIT_CHILD";
constexpr int kExitChildLines = 256;
const std::string exitChildLine = std::string(1023, 'q') + "\n";

class TerminalQueueTest : public ::testing::Test {
protected:
    void TearDown() override { setTerminalQueueLimitForTest(0); }
    TempDirectory dir;
};

} // namespace

// stdout's and stderr's texts reach the terminal in the order given, a line given in pieces
// whole, as a terminal that shows both shows them.
TEST_F(TerminalQueueTest, StdoutAndStderrKeepTheirOrder)
{
    const std::string path = dir.file("terminal.txt");
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    ASSERT_GE(file, 0);
    {
        Redirected both(file, {STDOUT_FILENO, STDERR_FILENO});
        const std::pair<int, std::string> texts[] = {
            {STDOUT_FILENO, "demo: mode 2 (viewer) started\n"},
            {STDERR_FILENO, "a warning"},
            {STDERR_FILENO, "\n"},
            {STDOUT_FILENO, "demo: mode 2 (viewer) ended\n"},
            {STDERR_FILENO, "the echo's line\n"},
        };
        for (const auto& [fd, text] : texts)
            toTerminal(fd, text.data(), text.size());
        giveTheTerminalItsTime();
    }
    ::close(file);
    EXPECT_EQ(readWholeFile(path), "demo: mode 2 (viewer) started\na warning\ndemo: mode 2 (viewer) ended\n"
                                   "the echo's line\n");
}

// A reader that stopped reading: the texts are taken at once, the end's wait gives up, and
// nothing is lost that the queue could hold: once the reader reads again, everything comes,
// in order.
TEST_F(TerminalQueueTest, AReaderThatStoppedReadingHoldsNeitherTheCallerNorTheEnd)
{
    FullPipe pipe;
    ASSERT_GE(pipe.write, 0);
    std::string expected;
    Redirected out(pipe.write, {STDOUT_FILENO});
    for (int i = 0; i < 200; ++i) {
        const std::string line = "line " + std::to_string(i) + " of the run\n";
        toTerminal(STDOUT_FILENO, line.data(), line.size());
        expected += line;
    }
    giveTheTerminalItsTime();
    const std::string read = pipe.readPast(expected.size());
    out.restore();
    EXPECT_EQ(read, expected);
}

// A text that finds the queue full is dropped, with the rest of its line; the lines before it
// come whole, and a line after the reader has read again comes too.
TEST_F(TerminalQueueTest, AFullQueueDropsWholeLinesQuietly)
{
    FullPipe pipe;
    ASSERT_GE(pipe.write, 0);
    Redirected err(pipe.write, {STDERR_FILENO});
    const std::string first = "the writer holds this one\n";
    toTerminal(STDERR_FILENO, first.data(), first.size());
    waitUntilTakenUp();
    const std::string line = "line n\n";
    setTerminalQueueLimitForTest(3 * line.size() + 2);
    for (int i = 0; i < 5; ++i)
        toTerminal(STDERR_FILENO, line.data(), line.size());
    for (const char* piece : {"a line", " in pieces", "\n"})
        toTerminal(STDERR_FILENO, piece, std::string(piece).size());
    const std::size_t queued = terminalQueuedBytes();
    const std::string read = pipe.readPast(first.size() + 3 * line.size());
    const std::string after = "after\n";
    toTerminal(STDERR_FILENO, after.data(), after.size());
    const std::string readAfter = pipe.readPast(after.size());
    err.restore();
    EXPECT_EQ(queued, 3 * line.size());
    EXPECT_EQ(read, first + line + line + line);
    EXPECT_EQ(readAfter, after);
}

// The child of the case below, in a process of its own: queues its lines for stdout, then ends
// by exit() at once.
TEST(TerminalQueueChild, QueuesMoreThanAPipeHoldsThenExits)
{
    if (!std::getenv(kExitChildMarker))
        GTEST_SKIP() << "runs only as the child of TerminalQueueTest.AnExitGivesTheTerminalItsChance";
    std::fflush(stdout);
    for (int i = 0; i < kExitChildLines; ++i)
        toTerminal(STDOUT_FILENO, exitChildLine.data(), exitChildLine.size());
    std::exit(0);
}

// A process that ends by exit() (main's return, a refusal) gives the terminal its chance
// first: a reader that reads on gets every line queued before the end.
TEST_F(TerminalQueueTest, AnExitGivesTheTerminalItsChance)
{
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&files, out[0]);
    std::vector<std::string> environment{std::string(kExitChildMarker) + "=1"};
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=TerminalQueueChild.*";
    char* argv[] = {self, filter.data(), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, self, &files, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    std::string got;
    char buffer[65536];
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        if (spawned != 0 || ::poll(&ready, 1, kHangGuardMs) != 1)
            break;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, std::size_t(n));
    }
    ::close(out[0]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string lines;
    for (int i = 0; i < kExitChildLines; ++i)
        lines += exitChildLine;
    const std::size_t at = got.find(exitChildLine);
    ASSERT_NE(at, std::string::npos) << got.substr(0, 2000);
    EXPECT_EQ(got.substr(at), lines) << "of " << lines.size() << " bytes queued, " << got.size() - at << " came";
}

namespace {

// The signals a thread of this process named `name` blocks, from its status; empty when no
// thread bears the name.
std::string blockedSignalsOf(const std::string& name)
{
    const std::string tasks = "/proc/self/task/";
    for (const std::string& tid : folderEntries(tasks)) {
        std::string comm = readWholeFile(tasks + tid + "/comm");
        while (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        if (comm != name)
            continue;
        const std::string status = readWholeFile(tasks + tid + "/status");
        const std::size_t at = status.find("\nSigBlk:\t");
        if (at != std::string::npos)
            return status.substr(at + 9, 16);
    }
    return "";
}

bool blocks(const std::string& mask, int signal)
{
    const unsigned long long bits = std::stoull(mask, nullptr, 16);
    return (bits >> (signal - 1)) & 1u;
}

} // namespace

// One stream a file, the other a pipe nobody reads (either way round): the file's lines reach
// it at once and whole, the end gives up on the pipe alone, and the pipe's lines still come
// once its reader reads.
TEST_F(TerminalQueueTest, OneStalledStreamHoldsNoLineOfTheOther)
{
    for (const int stalled : {STDERR_FILENO, STDOUT_FILENO}) {
        SCOPED_TRACE(stalled == STDERR_FILENO ? "stderr stalled" : "stdout stalled");
        const int flowing = stalled == STDERR_FILENO ? STDOUT_FILENO : STDERR_FILENO;
        FullPipe pipe;
        ASSERT_GE(pipe.write, 0);
        const std::string path = dir.file("flowing" + std::to_string(stalled) + ".txt");
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        ASSERT_GE(file, 0);
        Redirected toFile(file, {flowing});
        Redirected toPipe(pipe.write, {stalled});
        std::string held;
        const std::string start = "demo: mode 1 (production) started\n";
        toTerminal(flowing, start.data(), start.size());
        for (int i = 0; i < 100; ++i) {
            const std::string line = "an echoed line " + std::to_string(i) + "\n";
            toTerminal(stalled, line.data(), line.size());
            held += line;
        }
        const std::string end = "demo: mode 1 (production) ended\n";
        toTerminal(flowing, end.data(), end.size());
        const TerminalTime time = giveTheTerminalItsTime();
        const std::string inTheFile = readWholeFile(path);
        const std::string fromThePipe = pipe.readPast(held.size());
        toPipe.restore();
        toFile.restore();
        ::close(file);
        EXPECT_NE(time, TerminalTime::Written);
        EXPECT_EQ(inTheFile, start + end);
        EXPECT_EQ(fromThePipe, held);
    }
}

// A stream found taking nothing at one end is passed over at the next without a wait, until it
// takes something again.
TEST_F(TerminalQueueTest, AStreamFoundTakingNothingIsPassedOverUntilItTakesAgain)
{
    FullPipe pipe;
    ASSERT_GE(pipe.write, 0);
    Redirected out(pipe.write, {STDOUT_FILENO});
    const std::string line = "demo: mode 2 (viewer) ended\n";
    toTerminal(STDOUT_FILENO, line.data(), line.size());
    const TerminalTime first = giveTheTerminalItsTime();
    const TerminalTime second = giveTheTerminalItsTime();
    const std::string read = pipe.readPast(line.size());
    // Until the stream's thread has counted what the reader took.
    settleTerminalWriters(kHangGuardMs / 1000.0);
    const std::string more = "one more\n";
    toTerminal(STDOUT_FILENO, more.data(), more.size());
    const TerminalTime afterReading = giveTheTerminalItsTime();
    const std::string readMore = pipe.readPast(more.size());
    out.restore();
    EXPECT_EQ(first, TerminalTime::GaveUp);
    EXPECT_EQ(second, TerminalTime::PassedOver);
    EXPECT_EQ(read, line);
    EXPECT_EQ(afterReading, TerminalTime::Written);
    EXPECT_EQ(readMore, more);
}

// A stream's thread takes none of the program's stops nor a broken pipe's signal (it may hang
// in a write for good; a signal it took would end nothing or end the process), faults still
// report; once its stream has taken everything it ends, and no thread of the queue's is left.
TEST_F(TerminalQueueTest, AStreamsThreadTakesNoSignalOfTheProgramsAndEndsOnceIdle)
{
    FullPipe pipe;
    ASSERT_GE(pipe.write, 0);
    Redirected out(pipe.write, {STDOUT_FILENO});
    const std::string line = "held in its write\n";
    toTerminal(STDOUT_FILENO, line.data(), line.size());
    waitUntilTakenUp();
    const std::string mask = blockedSignalsOf("demo stdout");
    const std::string read = pipe.readPast(line.size());
    const bool settled = settleTerminalWriters(kHangGuardMs / 1000.0);
    out.restore();
    ASSERT_FALSE(mask.empty()) << "no thread named demo stdout";
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGUSR1})
        EXPECT_TRUE(blocks(mask, signal)) << strsignal(signal);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        EXPECT_FALSE(blocks(mask, signal)) << strsignal(signal);
    EXPECT_EQ(read, line);
    EXPECT_TRUE(settled);
    EXPECT_EQ(blockedSignalsOf("demo stdout"), "");
    EXPECT_EQ(blockedSignalsOf("demo stderr"), "");
}
