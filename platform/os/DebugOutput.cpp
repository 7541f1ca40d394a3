#include "platform/os/DebugOutput.h"

#include "platform/os/TerminalQueue.h"
#include "platform/os/WriteAll.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex sinkMutex;

// The log as a signal handler finds it: the name is written before the descriptor is
// published, and the descriptor withdrawn before the file is closed.
std::atomic<int> publishedLog{-1};
char publishedName[256] = "";
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the log's descriptor");

void publishLog(int fd, const char* path)
{
    if (fd >= 0) {
        const char* slash = std::strrchr(path, '/');
        const char* name = slash ? slash + 1 : path;
        std::strncpy(publishedName, name, sizeof publishedName - 1);
        publishedName[sizeof publishedName - 1] = 0;
    }
    publishedLog.store(fd);
}

struct LogState {
    DebugSink sink;
    int logFile = -1;
    std::string path;
    bool echo = false;
    // A log was asked for and could not be made, or could no longer be written: the chatter is
    // dropped (echo still copies it to stderr), so that a folder the program cannot write, or a
    // full disk, is one line, not one a write.
    bool unkept = false;
    std::size_t written = 0;
    std::size_t limit = kDebugLogLimit;
    bool full = false;
};

// Never destroyed: global objects log from their destructors after main returns.
LogState& state()
{
    static LogState& s = *new LogState;
    return s;
}

// The terminal's copy: queued, never waited for (see TerminalQueue.h).
void toStream(int fd, const std::string& text)
{
    toTerminal(fd, text.data(), text.size());
}

// The log's write failed (a full disk or quota, a file past the size the process may write, the
// disk's own fault): said once on stderr, as a log that cannot be made is, and the log is let
// go as it stands. The run goes on as without a log: the chatter is not kept, warnings still
// reach stderr, and a crash's report goes to stderr.
void letTheLogGo(LogState& s, int error)
{
    publishLog(-1, nullptr);
    ::close(s.logFile);
    s.logFile = -1;
    s.unkept = true;
    toStream(STDERR_FILENO, "Log - cannot write " + s.path + " (" + std::strerror(error) +
                                "); the debug output from here on is not kept" +
                                (s.echo ? "" : " (DEMO_VERBOSE=1 shows it on stderr)") + "\n");
}

void toLog(LogState& s, const char* text)
{
    if (s.logFile < 0 || s.full)
        return;
    const std::size_t length = std::strlen(text);
    if (s.written + length > s.limit) {
        static const char note[] = "\n(the log reached its size limit; later lines are dropped)\n";
        writeAll(s.logFile, note, sizeof note - 1);
        s.full = true;
        return;
    }
    if (!writeAll(s.logFile, text, length)) {
        letTheLogGo(s, errno);
        return;
    }
    s.written += length;
}

// fd moved above 0, 1 and 2 where it took one of them (the program started with it closed):
// the log must not become stdout or stderr and take in the lines written there as well.
int aboveStandardDescriptors(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

// The log as a new file in place of the old one, which is kept beside it as path.old (the one
// before it goes): a run still going in the folder, and an earlier run's desktop keeper with
// a line up to a minute late, write on into the file that bears their run. A link in its place
// is not followed, nor moved. Where the old one cannot be moved (a folder the program may not
// write, the file itself writable) it is emptied as it stands.
int createAnew(const char* path)
{
    constexpr int kFlags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
    const std::string kept = std::string(path) + ".old";
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat old {};
        if (::lstat(path, &old) == 0 && (S_ISLNK(old.st_mode) || S_ISDIR(old.st_mode))) {
            errno = S_ISLNK(old.st_mode) ? ELOOP : EISDIR;
            return -1;
        }
        if (::rename(path, kept.c_str()) != 0 && errno != ENOENT)
            return ::open(path, kFlags | O_TRUNC, 0644);
        const int fd = ::open(path, kFlags | O_EXCL, 0644);
        // Another run made its own in between: that one is kept in turn.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A test's sink takes everything; else the log, and stderr where there is no log, the log is
// echoed, or the text is one a user must read.
void output(const char* text, bool forTheUser)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(sinkMutex);
    LogState& s = state();
    if (s.sink) {
        s.sink(text, forTheUser ? TextKind::User : TextKind::Debug);
        return;
    }
    toLog(s, text);
    if ((s.logFile < 0 && !s.unkept) || s.echo || forTheUser)
        toStream(STDERR_FILENO, text);
}

} // namespace

void outputDebugString(const char* text)
{
    output(text, false);
}

void outputErrorString(const char* text)
{
    output(text, true);
}

void outputUserLine(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(sinkMutex);
    LogState& s = state();
    // The log first: a terminal or pipe that has gone must not cost the log its line.
    toLog(s, text);
    toLog(s, "\n");
    toStream(STDOUT_FILENO, std::string(text) + "\n");
}

DebugSink setDebugSink(DebugSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    DebugSink previous = std::move(state().sink);
    state().sink = std::move(sink);
    return previous;
}

bool openDebugLog(const char* path, bool echo)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    LogState& s = state();
    publishLog(-1, nullptr);
    if (s.logFile >= 0)
        ::close(s.logFile);
    s.logFile = -1;
    s.written = 0;
    s.full = false;
    s.echo = false;
    s.unkept = false;
    if (!path || !*path)
        return false;
    // Appending writes keep whole texts together where two processes write the file (the
    // program and its desktop keeper).
    s.logFile = aboveStandardDescriptors(createAnew(path));
    if (s.logFile < 0) {
        const int error = errno;
        s.unkept = true;
        s.echo = echo;
        errno = error;
        return false;
    }
    publishLog(s.logFile, path);
    s.path = path;
    s.echo = echo;
    char when[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    const std::string header = std::string("Log of the run started ") + when + "\n";
    toLog(s, header.c_str());
    return true;
}

void closeDebugLog()
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    LogState& s = state();
    publishLog(-1, nullptr);
    if (s.logFile >= 0)
        ::close(s.logFile);
    s.logFile = -1;
    s.echo = false;
    s.unkept = false;
    s.written = 0;
    s.full = false;
}

bool isDebugLogOpen()
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    return state().logFile >= 0;
}

int debugLogDescriptor()
{
    return publishedLog.load();
}

const char* debugLogName()
{
    return publishedName;
}

void setDebugLogLimitForTest(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    state().limit = bytes ? bytes : kDebugLogLimit;
}

} // namespace platform
