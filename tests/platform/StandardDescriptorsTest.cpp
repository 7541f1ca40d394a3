// A program started with some of descriptors 0, 1 and 2 closed (`./demo >&-`): /dev/null
// takes their place, and the log never becomes one of them, so no line reaches it twice.
#include "platform/os/DebugOutput.h"
#include "platform/os/StandardDescriptors.h"
#include "platform/os/TerminalQueue.h"

#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Only a guard against a hang: the test's own output goes to a terminal or pipe that takes it.
constexpr double kTerminalGuardSeconds = 60.0;

// Closes the given standard descriptors for its lifetime and puts the process's own back
// after: the test's own output goes to them, so a case checks what it saw once they are back.
// The terminal's writers are done each time first: a descriptor changes under no write of
// theirs, as at the program's start, before its first line.
class ClosedStandardDescriptors {
public:
    explicit ClosedStandardDescriptors(std::vector<int> fds) : closed(std::move(fds))
    {
        std::fflush(stdout);
        std::fflush(stderr);
        EXPECT_TRUE(platform::settleTerminalWriters(kTerminalGuardSeconds));
        for (int fd : closed) {
            saved.push_back(::fcntl(fd, F_DUPFD_CLOEXEC, 10));
            ::close(fd);
        }
    }
    ~ClosedStandardDescriptors()
    {
        EXPECT_TRUE(platform::settleTerminalWriters(kTerminalGuardSeconds));
        for (std::size_t i = 0; i < closed.size(); ++i) {
            ::dup2(saved[i], closed[i]);
            ::close(saved[i]);
        }
        // A write to a closed stdout left its mark on the stream.
        std::clearerr(stdout);
        std::clearerr(stderr);
    }
    ClosedStandardDescriptors(const ClosedStandardDescriptors&) = delete;
    ClosedStandardDescriptors& operator=(const ClosedStandardDescriptors&) = delete;

private:
    std::vector<int> closed;
    std::vector<int> saved;
};

// What stands on a descriptor: "closed", "null read", "null write", or "other" (the test's
// own terminal, pipe or file) with its device and inode.
std::string standingOn(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    struct stat info;
    if (flags < 0 || ::fstat(fd, &info) != 0)
        return "closed";
    struct stat null;
    if (::stat("/dev/null", &null) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == null.st_rdev)
        return (flags & O_ACCMODE) == O_RDONLY ? "null read" : (flags & O_ACCMODE) == O_WRONLY ? "null write"
                                                                                               : "null both";
    return "other " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// What stands on each of 0, 1 and 2.
using Standing = std::array<std::string, 3>;

Standing standingOnEach()
{
    Standing standing;
    for (int fd = 0; fd <= 2; ++fd)
        standing[std::size_t(fd)] = standingOn(fd);
    return standing;
}

// The descriptors a case closes.
const std::vector<int> kClosedSets[] = {{0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}};

std::string closedNames(const std::vector<int>& set)
{
    std::string which = "closed:";
    for (int fd : set)
        which += " " + std::to_string(fd);
    return which;
}

bool closedIn(const std::vector<int>& set, int fd)
{
    return std::find(set.begin(), set.end(), fd) != set.end();
}

} // namespace

// Each closed one gets /dev/null, read-only on 0 and write-only on 1 and 2; the others stay
// what they were, and the next file opened lands above them.
TEST(StandardDescriptors, EachClosedOneGetsDevNullAndTheNextFileLandsAbove)
{
    TempDirectory dir;
    for (const std::vector<int>& set : kClosedSets) {
        SCOPED_TRACE(closedNames(set));
        const Standing before = standingOnEach();
        bool opened = false;
        Standing after;
        int next = -1;
        {
            ClosedStandardDescriptors closed(set);
            opened = platform::openClosedStandardDescriptors();
            after = standingOnEach();
            next = ::open(dir.file("next").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (next >= 0)
                ::close(next);
        }
        EXPECT_TRUE(opened);
        for (int fd = 0; fd <= 2; ++fd) {
            const std::size_t i = std::size_t(fd);
            EXPECT_EQ(after[i], closedIn(set, fd) ? (fd == 0 ? "null read" : "null write") : before[i])
                << "descriptor " << fd;
        }
        EXPECT_GT(next, 2);
    }
}

// The log is robust by itself too: opened with any of 0, 1 and 2 closed it stays off them (the
// closed ones stay closed, the others what they were), and a user line, which goes to the log
// and to stdout, and a warning, which goes to the log and to stderr, are each in the log once.
TEST(StandardDescriptors, TheLogNeverTakesAStandardDescriptor)
{
    TempDirectory dir;
    const std::string log = dir.path() + "demo.log";
    const platform::DebugSink previous = platform::setDebugSink({});
    for (const std::vector<int>& set : kClosedSets) {
        SCOPED_TRACE(closedNames(set));
        const Standing before = standingOnEach();
        bool made = false;
        int logDescriptor = -1;
        Standing after;
        {
            ClosedStandardDescriptors closed(set);
            made = platform::openDebugLog(log.c_str(), false);
            logDescriptor = platform::debugLogDescriptor();
            after = standingOnEach();
            platform::outputUserLine("demo: mode 8 (remix) started");
            platform::outputErrorString("demo.cfg line 3: a warning\n");
            platform::closeDebugLog();
        }
        EXPECT_TRUE(made);
        EXPECT_GT(logDescriptor, 2);
        for (int fd = 0; fd <= 2; ++fd)
            EXPECT_EQ(after[std::size_t(fd)], closedIn(set, fd) ? "closed" : before[std::size_t(fd)])
                << "descriptor " << fd;
        const std::string text = readWholeFile(log);
        EXPECT_EQ(text.substr(text.find('\n') + 1), "demo: mode 8 (remix) started\ndemo.cfg line 3: a warning\n");
    }
    platform::setDebugSink(previous);
}
