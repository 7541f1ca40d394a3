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
#include <sys/file.h>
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

// The path a descriptor's file bears now (another run may have moved it aside since it was
// opened), written into buffer; false where it cannot be read or the file has no name left.
// Safe in a signal handler.
bool pathNow(int fd, char* buffer, std::size_t size)
{
    char link[32] = "/proc/self/fd/";
    char digits[12];
    int count = 0;
    for (unsigned value = unsigned(fd); count == 0 || value > 0; value /= 10)
        digits[count++] = char('0' + value % 10);
    std::size_t at = std::strlen(link);
    while (count > 0)
        link[at++] = digits[--count];
    link[at] = 0;
    if (size < 2)
        return false;
    const ssize_t n = ::readlink(link, buffer, size - 1);
    if (n <= 0 || std::size_t(n) >= size - 1 || buffer[0] != '/')
        return false;
    buffer[n] = 0;
    static const char gone[] = " (deleted)";
    const std::size_t goneLength = sizeof gone - 1;
    return !(std::size_t(n) >= goneLength && std::strcmp(buffer + n - goneLength, gone) == 0);
}

// The log's path as it stands now, else as it was made.
std::string logPathNow(const LogState& s)
{
    char now[4096];
    return s.logFile >= 0 && pathNow(s.logFile, now, sizeof now) ? std::string(now) : s.path;
}

// The log's write failed (a full disk or quota, a file past the size the process may write, the
// disk's own fault): said once on stderr, as a log that cannot be made is, and the log is let
// go as it stands. The run goes on as without a log: the chatter is not kept, warnings still
// reach stderr, and a crash's report goes to stderr.
void letTheLogGo(LogState& s, int error)
{
    const std::string path = logPathNow(s);
    publishLog(-1, nullptr);
    ::close(s.logFile);
    s.logFile = -1;
    s.unkept = true;
    toStream(STDERR_FILENO, "Log - cannot write " + path + " (" + std::strerror(error) +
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

// -- which file a run's log is ------------------------------------------------------------------
//
// Each run holds a lock on its log (flock, on the open file itself: the desktop's keeper, which
// has the same open file, holds it to its own end), so that a later run in the folder can tell
// a log still written from one whose run has ended. A new run makes path anew and keeps the one
// before as path.old; it never renames over, empties or unlinks a log that is still written:
// where path.old is one (or cannot be replaced), the run writes a log under a name of its own
// (path.PID) instead and says so. The runs of the folder take these steps one at a time, under
// a lock on the folder.

constexpr int kLogFlags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW;

enum class Held { No, Yes, Absent };

// A file a run still writes, as far as can be told. A plain file that cannot be read counts as
// written, so that nothing is done to it; what is no plain file (a link, a folder) is no run's
// log, and a file system without locks tells nothing: both count as not written, as before
// there were locks, and the steps below do what they can with them.
Held heldByARun(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Held::Absent : errno == ELOOP ? Held::No : Held::Yes;
    struct stat file {};
    Held held = Held::No;
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 &&
        errno == EWOULDBLOCK)
        held = Held::Yes;
    ::close(fd);
    return held;
}

// The run's mark on the log it made, for the runs after it in the folder.
int markedAsWritten(int fd)
{
    if (fd >= 0)
        ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

// The folder's lock while a run chooses and makes its log; -1 where it could not be had.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
    {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        // Another run holds it for a few system calls; one stopped there (Ctrl-Z) is not
        // waited for past a second.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                locked = true;
                return;
            }
            if (errno != EWOULDBLOCK) {
                // No locks on this file system: the steps are taken without one, as before.
                unsupported = true;
                return;
            }
            const timespec pause{0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ~FolderLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Another run holds the folder's lock past the wait.
    bool busy() const { return fd >= 0 && !locked && !unsupported; }

private:
    int fd = -1;
    bool locked = false;
    bool unsupported = false;
};

// The name the run takes where the shared ones are not to be had: path.PID, or path.PID.N where
// an earlier run of that pid left one.
int makeOwnName(const std::string& path, std::string& made)
{
    const std::string base = path + "." + std::to_string(::getpid());
    for (int n = 0; n < 100; ++n) {
        made = n == 0 ? base : base + "." + std::to_string(n);
        const int fd = markedAsWritten(::open(made.c_str(), kLogFlags | O_EXCL, 0644));
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

std::string fileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Run between the old log's move and the new one's making, where a test asks.
void (*beforeTheLogIsMade)() = nullptr;

struct NewLog {
    int fd = -1;
    std::string path;
    // Why the run writes under a name of its own (empty where it has the shared one).
    std::string why;
};

// The log made for a new run. A link in path's place is not followed, nor moved; a folder
// there is not moved either (errno ELOOP, EISDIR). Where no new file can be made (a folder
// the program may not write, the file itself writable) the old log is emptied where it
// stands, unless a run still writes it.
NewLog makeTheLog(const std::string& path)
{
    const std::string kept = path + ".old";
    NewLog log;
    log.path = path;
    FolderLock folder(folderOf(path));
    if (folder.busy()) {
        log.why = "another run of the program holds the folder";
    } else {
        for (int attempt = 0; attempt < 3 && log.why.empty(); ++attempt) {
            struct stat old {};
            if (::lstat(path.c_str(), &old) == 0 && (S_ISLNK(old.st_mode) || S_ISDIR(old.st_mode))) {
                errno = S_ISLNK(old.st_mode) ? ELOOP : EISDIR;
                return log;
            }
            const Held keptHeld = heldByARun(kept);
            const Held pathHeld = heldByARun(path);
            if (pathHeld != Held::Absent && keptHeld == Held::Yes) {
                log.why = fileName(kept) + " is another run's, still going, and " + fileName(path) +
                          (pathHeld == Held::Yes ? " too" : " the last run's");
                break;
            }
            if (pathHeld != Held::Absent && ::rename(path.c_str(), kept.c_str()) != 0) {
                log.why = fileName(path) + " cannot be moved to " + fileName(kept) + " (" + std::strerror(errno) + ")";
                break;
            }
            if (beforeTheLogIsMade)
                beforeTheLogIsMade();
            log.fd = markedAsWritten(::open(path.c_str(), kLogFlags | O_EXCL, 0644));
            // Another run (one that took no lock) made its own in between: that one is kept too.
            if (log.fd >= 0 || errno != EEXIST)
                return log;
        }
        if (log.why.empty())
            log.why = fileName(path) + " was made by another run as this one made it";
    }
    log.fd = makeOwnName(path, log.path);
    if (log.fd >= 0 || errno == EEXIST)
        return log;
    const int error = errno;
    log.why.clear();
    log.path = path;
    if (heldByARun(path) == Held::No) {
        log.fd = markedAsWritten(::open(path.c_str(), kLogFlags | O_TRUNC, 0644));
        return log;
    }
    errno = error;
    return log;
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
    NewLog made = makeTheLog(path);
    s.logFile = aboveStandardDescriptors(made.fd);
    if (s.logFile < 0) {
        const int error = errno;
        s.unkept = true;
        s.echo = echo;
        errno = error;
        return false;
    }
    publishLog(s.logFile, made.path.c_str());
    s.path = made.path;
    s.echo = echo;
    char when[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    const std::string header = std::string("Log of the run started ") + when + "\n";
    toLog(s, header.c_str());
    if (!made.why.empty()) {
        const std::string line = "demo: this run's log is " + made.path + " (" + made.why + ")\n";
        toLog(s, line.c_str());
        toStream(STDERR_FILENO, line);
    }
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

void debugLogName(char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    char now[1024];
    const int fd = publishedLog.load();
    const char* name = publishedName;
    if (fd >= 0 && pathNow(fd, now, sizeof now))
        name = std::strrchr(now, '/') + 1;
    std::size_t n = 0;
    for (; name[n] && n + 1 < size; ++n)
        buffer[n] = name[n];
    buffer[n] = 0;
}

void setBeforeTheLogIsMadeForTest(void (*hook)())
{
    beforeTheLogIsMade = hook;
}

void setDebugLogLimitForTest(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    state().limit = bytes ? bytes : kDebugLogLimit;
}

} // namespace platform
