// The program's log file and the split between it, stderr and stdout.
#include "platform/os/DebugOutput.h"
#include "platform/os/TerminalQueue.h"

#include "tests/support/LockedFolder.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

using namespace platform;

namespace {

// Points one of the process's streams (stderr, stdout) at a file for the fixture's lifetime;
// what was queued for the terminal before goes where the stream went then.
class StreamCapture {
public:
    StreamCapture(std::FILE* stream, std::string path) : stream(stream), path(std::move(path))
    {
        giveTheTerminalItsTime();
        std::fflush(stream);
        saved = ::dup(::fileno(stream));
        std::FILE* target = std::fopen(this->path.c_str(), "w");
        ::dup2(::fileno(target), ::fileno(stream));
        std::fclose(target);
    }
    ~StreamCapture()
    {
        giveTheTerminalItsTime();
        std::fflush(stream);
        ::dup2(saved, ::fileno(stream));
        ::close(saved);
    }
    std::string text() const
    {
        giveTheTerminalItsTime();
        std::fflush(stream);
        return readWholeFile(path);
    }

private:
    std::FILE* stream;
    std::string path;
    int saved = -1;
};

// stderr a pipe for the fixture's lifetime: no limit on the size of files reaches it.
class StderrPipe {
public:
    StderrPipe()
    {
        giveTheTerminalItsTime();
        int ends[2] = {-1, -1};
        if (::pipe(ends) != 0)
            return;
        read = ends[0];
        saved = ::dup(STDERR_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
        ::fcntl(read, F_SETFL, O_NONBLOCK);
    }
    ~StderrPipe()
    {
        giveTheTerminalItsTime();
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(read);
    }
    // What reached stderr so far (a pipe holds far more than a case writes).
    std::string text()
    {
        giveTheTerminalItsTime();
        char buffer[4096];
        for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;)
            taken.append(buffer, std::size_t(n));
        return taken;
    }

private:
    int read = -1;
    int saved = -1;
    std::string taken;
};

// The size of file the process may write lowered for the fixture's lifetime: a write past it
// fails (File too large) as one on a full disk does, the signal it sends ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previous)(int) = SIG_DFL;
};

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override { previousSink = setDebugSink({}); }
    void TearDown() override
    {
        closeDebugLog();
        setDebugLogLimitForTest(0);
        setDebugSink(previousSink);
    }
    void line(const char* text)
    {
        outputDebugString(text);
        outputDebugString("\n");
    }
    void errorLine(const char* text)
    {
        outputErrorString(text);
        outputErrorString("\n");
    }
    // The log without its first line (the run's start time).
    std::string logBody() const
    {
        const std::string text = readWholeFile(log);
        return text.substr(text.find('\n') + 1);
    }

    TempDirectory dir;
    std::string log = dir.path() + "demo.log";
    DebugSink previousSink;
};

} // namespace

// Debug lines go to the file alone, and are there while the file is still open (a crash
// keeps them); warnings and fatal texts go to the file and to stderr.
TEST_F(DebugLogTest, DebugLinesGoToTheLogAndErrorsToStderrToo)
{
    StreamCapture err(stderr, dir.path() + "stderr.txt");
    ASSERT_TRUE(openDebugLog(log.c_str(), false));
    line("NotFoundContainerFile1a.jpg");
    errorLine("SoundSystem::setMP3Source - file not found:music");
    EXPECT_EQ(logBody(), "NotFoundContainerFile1a.jpg\nSoundSystem::setMP3Source - file not found:music\n");
    EXPECT_EQ(err.text(), "SoundSystem::setMP3Source - file not found:music\n");
}

TEST_F(DebugLogTest, EchoCopiesTheDebugOutputToStderrOnce)
{
    StreamCapture err(stderr, dir.path() + "stderr.txt");
    ASSERT_TRUE(openDebugLog(log.c_str(), true));
    line("FileCount:186");
    errorLine("Application::init - mode not built:3");
    EXPECT_EQ(err.text(), "FileCount:186\nApplication::init - mode not built:3\n");
    EXPECT_EQ(logBody(), "FileCount:186\nApplication::init - mode not built:3\n");
}

// Without a log (tests, tools) everything stays on stderr, as before there was a log.
TEST_F(DebugLogTest, WithoutALogTheDebugOutputIsOnStderr)
{
    StreamCapture err(stderr, dir.path() + "stderr.txt");
    line("Renderer::setTexture - failed");
    errorLine("ModeSelection failed");
    EXPECT_EQ(err.text(), "Renderer::setTexture - failed\nModeSelection failed\n");
}

TEST_F(DebugLogTest, UserLinesGoToStdoutAndTheLog)
{
    StreamCapture out(stdout, dir.path() + "stdout.txt");
    StreamCapture err(stderr, dir.path() + "stderr.txt");
    ASSERT_TRUE(openDebugLog(log.c_str(), true));
    outputUserLine("demo: mode 1 (production) started");
    EXPECT_EQ(out.text(), "demo: mode 1 (production) started\n");
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(logBody(), "demo: mode 1 (production) started\n");
}

// A test's sink takes every text, errors included, each with its kind (the text a user must
// see apart from the chatter), and nothing reaches the log or stderr.
TEST_F(DebugLogTest, ASinkTakesPrecedenceOverTheLog)
{
    StreamCapture err(stderr, dir.path() + "stderr.txt");
    ASSERT_TRUE(openDebugLog(log.c_str(), true));
    std::vector<std::string> seen;
    setDebugSink([&](const char* text, TextKind kind) {
        seen.push_back((kind == TextKind::User ? "user " : "debug ") + std::string(text));
    });
    line("debug");
    errorLine("fatal");
    setDebugSink({});
    EXPECT_EQ(seen, (std::vector<std::string>{"debug debug", "debug \n", "user fatal", "user \n"}));
    EXPECT_EQ(logBody(), "");
    EXPECT_EQ(err.text(), "");
}

// A new run starts a new log and keeps the last one beside it, as demo.log.old (a link planted
// there is replaced, not followed); a link planted where the log goes is not followed.
TEST_F(DebugLogTest, TheLogIsMadeAnewTheLastOneKeptAndNeverThroughALink)
{
    writeWholeFile(log, "an older run's lines\n");
    const std::string outside = dir.path() + "outside.txt";
    writeWholeFile(outside, "not the log's\n");
    ASSERT_EQ(::symlink(outside.c_str(), (log + ".old").c_str()), 0);
    ASSERT_TRUE(openDebugLog(log.c_str(), false));
    line("new");
    closeDebugLog();
    EXPECT_EQ(logBody(), "new\n");
    EXPECT_EQ(readWholeFile(log).rfind("Log of the run started ", 0), 0u);
    EXPECT_FALSE(isSymbolicLink(log + ".old"));
    EXPECT_EQ(readWholeFile(log + ".old"), "an older run's lines\n");
    EXPECT_EQ(readWholeFile(outside), "not the log's\n");

    const std::string target = dir.path() + "elsewhere.txt";
    writeWholeFile(target, "kept\n");
    const std::string link = dir.path() + "linked.log";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    StreamCapture err(stderr, dir.path() + "stderr.txt");
    EXPECT_FALSE(openDebugLog(link.c_str(), false));
    EXPECT_FALSE(isDebugLogOpen());
    errorLine("a warning");
    EXPECT_EQ(readWholeFile(target), "kept\n");
    EXPECT_TRUE(isSymbolicLink(link));
    EXPECT_FALSE(isSymbolicLink(link + ".old"));
    EXPECT_EQ(err.text(), "a warning\n");
}

// A process of an older run may hold its log open past that run's end (its desktop keeper,
// whose line can come a minute late), or the older run still goes on in the folder: the new
// run's log is a new file, and the late line goes into the older run's, kept as demo.log.old.
TEST_F(DebugLogTest, ALateLineThroughAnOlderRunsOpenLogStaysInThatRunsFile)
{
    ASSERT_TRUE(openDebugLog(log.c_str(), false));
    line("the older run");
    // Held as the keeper holds it: a copy of the log's descriptor, past the run's end.
    const int older = ::dup(debugLogDescriptor());
    ASSERT_GE(older, 0);
    closeDebugLog();

    ASSERT_TRUE(openDebugLog(log.c_str(), false));
    line("the new run");
    const std::string late = "Window - the desktop's keeper: a late line\n";
    ASSERT_EQ(::write(older, late.data(), late.size()), ssize_t(late.size()));
    line("the new run goes on");
    closeDebugLog();
    EXPECT_EQ(logBody(), "the new run\nthe new run goes on\n");

    ::close(older);
    const std::string olderText = readWholeFile(log + ".old");
    EXPECT_EQ(olderText.substr(olderText.find('\n') + 1), "the older run\n" + late);
}

// Where the old log cannot be replaced (its folder may not be written, the file may), it is
// emptied as it stands rather than left unkept.
TEST_F(DebugLogTest, ALogWhoseFolderCannotBeWrittenIsEmptiedWhereItStands)
{
    writeWholeFile(log, "an older run's lines\n");
    LockedFolder locked(dir.path());
    if (locked.cause.empty())
        GTEST_SKIP() << "no folder here that the program may not write";
    ASSERT_TRUE(openDebugLog(log.c_str(), false));
    line("new");
    closeDebugLog();
    EXPECT_EQ(logBody(), "new\n");
}

// A log that cannot be made (a folder the program may not write): the chatter is not kept,
// rather than a line on stderr for every write; warnings still reach stderr, and echo still
// shows the chatter. Closing puts it back on stderr.
TEST_F(DebugLogTest, ALogThatCannotBeMadeKeepsStderrForWhatAUserReads)
{
    const std::string cannot = dir.path() + "no such folder/demo.log";
    StreamCapture err(stderr, dir.path() + "stderr.txt");
    EXPECT_FALSE(openDebugLog(cannot.c_str(), false));
    for (int i = 0; i < 100; ++i)
        line("wFile::write - error");
    errorLine("a warning");
    EXPECT_EQ(err.text(), "a warning\n");

    EXPECT_FALSE(openDebugLog(cannot.c_str(), true));
    line("shown");
    EXPECT_EQ(err.text(), "a warning\nshown\n");

    closeDebugLog();
    line("back on stderr");
    EXPECT_EQ(err.text(), "a warning\nshown\nback on stderr\n");
}

// A line repeated every frame stops at the limit with a note; errors still reach stderr.
TEST_F(DebugLogTest, TheLogStopsGrowingAtItsLimit)
{
    StreamCapture err(stderr, dir.path() + "stderr.txt");
    ASSERT_TRUE(openDebugLog(log.c_str(), false));
    setDebugLogLimitForTest(1000);
    for (int i = 0; i < 200; ++i)
        line("Renderer::present - deviceLost");
    errorLine("fatal");
    const std::string text = readWholeFile(log);
    EXPECT_LE(text.size(), 1100u);
    EXPECT_NE(text.find("size limit"), std::string::npos);
    EXPECT_EQ(text.find("fatal"), std::string::npos);
    EXPECT_EQ(err.text(), "fatal\n");
}

// A log whose writes start failing (a full disk; here the size a process may write) is said
// once on stderr, worded as a log that cannot be made is, and the run goes on as without a
// log: warnings still reach stderr, the chatter only with echo, and a crash's report no longer
// names the file.
TEST_F(DebugLogTest, ALogWhoseWritesFailIsSaidOnceAndTheRunGoesOn)
{
    const std::string chatter(100, 'c');
    for (bool echo : {false, true}) {
        SCOPED_TRACE(echo ? "with echo" : "without echo");
        StderrPipe err;
        ASSERT_TRUE(openDebugLog(log.c_str(), echo));
        {
            // Past the header, room for about one line.
            FileSizeLimit limit(200);
            for (int i = 0; i < 5; ++i)
                line(chatter.c_str());
            errorLine("a warning");
            line("more chatter");
        }
        EXPECT_FALSE(isDebugLogOpen());
        EXPECT_EQ(debugLogDescriptor(), -1);
        EXPECT_LE(readWholeFile(log).size(), 200u);
        const std::string said = "Log - cannot write " + log + " (File too large); the debug output from here on " +
                                 "is not kept" + (echo ? "" : " (DEMO_VERBOSE=1 shows it on stderr)") + "\n";
        std::string shown = err.text();
        const std::size_t at = shown.find(said);
        ASSERT_NE(at, std::string::npos) << shown;
        shown.erase(at, said.size());
        EXPECT_EQ(shown.find(said), std::string::npos) << "said twice";
        std::string echoed;
        for (int i = 0; echo && i < 5; ++i)
            echoed += chatter + "\n";
        EXPECT_EQ(shown, echoed + "a warning\n" + (echo ? "more chatter\n" : ""));
        closeDebugLog();
    }
}

namespace {

// A run of the program as the folder sees it: its log made by openDebugLog and held on a
// descriptor of the same open file (as the run and its desktop keeper hold it) until it ends.
struct HeldRun {
    std::string name;
    int held = -1;
    // What the run said on stderr as its log was made.
    std::string said;
};

HeldRun startRun(const std::string& log, const std::string& name)
{
    HeldRun run;
    run.name = name;
    StderrPipe err;
    if (!openDebugLog(log.c_str(), false))
        return run;
    const std::string first = name + " starts\n";
    outputDebugString(first.c_str());
    run.held = ::dup(debugLogDescriptor());
    closeDebugLog();
    run.said = err.text();
    return run;
}

void endRun(HeldRun& run)
{
    const std::string last = run.name + " ends\n";
    EXPECT_EQ(::write(run.held, last.data(), last.size()), ssize_t(last.size())) << run.name;
    ::close(run.held);
    run.held = -1;
}

// The file of the folder holding the run's lines, which must hold nothing of another run's.
std::string fileOfRun(const std::string& folder, const std::string& name, const std::vector<HeldRun>& runs)
{
    std::string found;
    for (const std::string& entry : folderEntries(folder)) {
        struct stat file {};
        if (::lstat((folder + entry).c_str(), &file) != 0 || !S_ISREG(file.st_mode))
            continue;
        const std::string text = readWholeFile(folder + entry);
        if (text.find(name + " starts\n") == std::string::npos)
            continue;
        EXPECT_TRUE(found.empty()) << name << "'s lines in " << found << " and in " << entry;
        found = entry;
        EXPECT_NE(text.find(name + " starts\n" + name + " ends\n"), std::string::npos) << entry << ":\n" << text;
        for (const HeldRun& other : runs)
            EXPECT_TRUE(other.name == name || text.find(other.name + " ") == std::string::npos) << entry << ":\n"
                                                                                                 << text;
    }
    return found;
}

} // namespace

// However many runs share the folder, and in whatever order they end, each run's lines from
// its first to its last are in one file of its own when it ends: demo.log the newest run's
// while the names are free, demo.log.old the one before; a run that finds both held by runs
// still going writes under a name of its own and says which on stderr.
TEST_F(DebugLogTest, EveryRunKeepsItsLogWhateverRunsShareTheFolder)
{
    const std::string pid = std::to_string(::getpid());
    const std::vector<std::vector<int>> endOrders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    int round = 0;
    for (const std::vector<int>& order : endOrders) {
        const std::string folder = dir.path() + "round" + std::to_string(round++) + "/";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string path = folder + "demo.log";
        std::vector<HeldRun> runs;
        for (const char* name : {"first", "second", "third", "fourth"})
            runs.push_back(startRun(path, name));
        for (const HeldRun& run : runs)
            ASSERT_GE(run.held, 0) << run.name;
        EXPECT_EQ(runs[0].said, "");
        EXPECT_EQ(runs[1].said, "");
        EXPECT_EQ(runs[2].said, "demo: this run's log is " + path + "." + pid +
                                    " (demo.log.old is another run's, still going, and demo.log too)\n");
        EXPECT_EQ(runs[3].said, "demo: this run's log is " + path + "." + pid +
                                    ".1 (demo.log.old is another run's, still going, and demo.log too)\n");
        for (int which : order)
            endRun(runs[std::size_t(which)]);
        EXPECT_EQ(fileOfRun(folder, "first", runs), "demo.log.old");
        EXPECT_EQ(fileOfRun(folder, "second", runs), "demo.log");
        EXPECT_EQ(fileOfRun(folder, "third", runs), "demo.log." + pid);
        EXPECT_EQ(fileOfRun(folder, "fourth", runs), "demo.log." + pid + ".1");

        // With every run ended, the next takes demo.log again and keeps the last one beside it.
        HeldRun next = startRun(path, "next");
        ASSERT_GE(next.held, 0);
        EXPECT_EQ(next.said, "");
        runs.push_back(next);
        endRun(runs.back());
        EXPECT_EQ(fileOfRun(folder, "next", runs), "demo.log");
        EXPECT_EQ(fileOfRun(folder, "second", runs), "demo.log.old");
    }
}

// Where demo.log cannot be moved aside (demo.log.old a folder) a new run writes under a name of
// its own: the running run's log is never emptied, nor the last run's lost.
TEST_F(DebugLogTest, ALogThatCannotBeMovedAsideIsNeverEmptied)
{
    const std::string pid = std::to_string(::getpid());
    for (bool stillWritten : {true, false}) {
        SCOPED_TRACE(stillWritten ? "a run still writes demo.log" : "demo.log's run has ended");
        const std::string folder = dir.path() + (stillWritten ? "going/" : "ended/");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((folder + "demo.log.old").c_str(), 0755), 0);
        const std::string path = folder + "demo.log";
        std::vector<HeldRun> runs{startRun(path, "earlier")};
        ASSERT_GE(runs[0].held, 0);
        if (!stillWritten)
            endRun(runs[0]);
        runs.push_back(startRun(path, "later"));
        ASSERT_GE(runs[1].held, 0);
        EXPECT_EQ(runs[1].said, "demo: this run's log is " + path + "." + pid +
                                    " (demo.log cannot be moved to demo.log.old (Is a directory))\n");
        if (stillWritten)
            endRun(runs[0]);
        endRun(runs[1]);
        EXPECT_EQ(fileOfRun(folder, "earlier", runs), "demo.log");
        EXPECT_EQ(fileOfRun(folder, "later", runs), "demo.log." + pid);
    }

    // In a folder that takes no new file the old log is emptied in place only once its run has
    // ended; while it runs, the new run keeps no log.
    const std::string folder = dir.path() + "locked/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "demo.log";
    std::vector<HeldRun> runs{startRun(path, "earlier")};
    ASSERT_GE(runs[0].held, 0);
    LockedFolder locked(folder);
    if (locked.cause.empty())
        GTEST_SKIP() << "no folder here that the program may not write";
    StderrPipe err;
    EXPECT_FALSE(openDebugLog(path.c_str(), false));
    endRun(runs[0]);
    EXPECT_EQ(fileOfRun(folder, "earlier", runs), "demo.log");
}

// A folder named demo.log is no log: it is neither moved aside nor written into.
TEST_F(DebugLogTest, AFolderNamedAsTheLogIsNeverMovedAside)
{
    ASSERT_EQ(::mkdir(log.c_str(), 0755), 0);
    writeWholeFile(log + "/inside.txt", "kept\n");
    StderrPipe err;
    EXPECT_FALSE(openDebugLog(log.c_str(), false));
    EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"demo.log"}));
    EXPECT_EQ(readWholeFile(log + "/inside.txt"), "kept\n");
}

namespace {

// The other run of the case below: it makes demo.log, marked as a running run's, between the
// new run's move of the old log and its making of the new one, once.
std::string interloperPath;
int interloper = -1;

void anotherRunMakesTheLog()
{
    if (interloper >= 0 || interloperPath.empty())
        return;
    interloper = ::open(interloperPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (interloper >= 0) {
        ::flock(interloper, LOCK_EX | LOCK_NB);
        const char line[] = "the other run's line\n";
        (void)!::write(interloper, line, sizeof line - 1);
    }
}

} // namespace

// A log another process made in between is that process's: the new run makes one of its own.
TEST_F(DebugLogTest, ALogAnotherRunMadeInBetweenIsNotShared)
{
    interloperPath = log;
    interloper = -1;
    setBeforeTheLogIsMadeForTest(&anotherRunMakesTheLog);
    const bool opened = openDebugLog(log.c_str(), false);
    setBeforeTheLogIsMadeForTest(nullptr);
    interloperPath.clear();
    ASSERT_TRUE(opened);
    ASSERT_GE(interloper, 0);
    line("this run's line");
    closeDebugLog();
    char where[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(interloper);
    ASSERT_GT(::readlink(link.c_str(), where, sizeof where - 1), 0);
    ::close(interloper);
    EXPECT_EQ(readWholeFile(where), "the other run's line\n");
    EXPECT_EQ(logBody(), "this run's line\n");
}

// Once another run has moved the log aside, a crash's line and a failing write's line name it
// as it stands: demo.log.old.
TEST_F(DebugLogTest, ALogMovedAsideIsNamedAsItStandsNow)
{
    StderrPipe err;
    ASSERT_TRUE(openDebugLog(log.c_str(), false));
    char name[256];
    debugLogName(name, sizeof name);
    EXPECT_STREQ(name, "demo.log");
    ASSERT_EQ(::rename(log.c_str(), (log + ".old").c_str()), 0);
    debugLogName(name, sizeof name);
    EXPECT_STREQ(name, "demo.log.old");
    {
        FileSizeLimit limit(200);
        for (int i = 0; i < 5; ++i)
            line(std::string(100, 'c').c_str());
    }
    EXPECT_NE(err.text().find("Log - cannot write " + log + ".old (File too large)"), std::string::npos)
        << err.text();
}
