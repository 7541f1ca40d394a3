#include "platform/win/DesktopKeeper.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/WriteAll.h"
#include "platform/win/DesktopModes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// Sections: the link's lines; the keeper's life (its own process); the program's side.

namespace platform {
namespace desktopkeeper {

namespace {

// The keeper's descriptors, as the program hands them over.
constexpr int kLinkFd = 3;
constexpr int kLogFd = 4;
// The log as the keeper found it on kLogFd (-1: the program had none open).
int logFd = -1;

// -- the link's lines --------------------------------------------------------------------------

bool sendLine(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads up to a line's end into line (without it); waits at most until deadline (none: for
// good). False at the link's end, on an error, or past the deadline.
bool readLine(int fd, std::string& buffer, std::string& line,
              const std::chrono::steady_clock::time_point* deadline = nullptr)
{
    for (;;) {
        const std::size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return true;
        }
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            timeout = static_cast<int>(left.count());
        }
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// An answer's line: "<outcome> <words>", the outcome desktopmodes::Restored's.
std::string answerLine(const desktopmodes::Restored& restored)
{
    return std::to_string(static_cast<int>(restored.outcome)) + " " + desktopmodes::words(restored);
}

// -- the keeper's life -------------------------------------------------------------------------

void logLine(const std::string& words)
{
    const std::string line = "Window - the desktop's keeper, after the program's end: " + words + "\n";
    if (logFd >= 0)
        writeAll(logFd, line.data(), line.size());
}

// One attempt at the set-back, in a worker process of the keeper's: a display that does not
// answer (stopped, or held grabbed by a program that hangs) keeps only the worker, which is
// ended past the bound; the keeper goes on waiting for its next word.
struct Attempt {
    int outcome = desktopmodes::Restored::Unreachable;
    std::string words;
};

Attempt attempt(const std::string& display, const desktopplan::DisplaySetUp& noted)
{
    Attempt result;
    desktopmodes::Restored unanswered;
    unanswered.width = noted.width;
    unanswered.height = noted.height;
    unanswered.cause = "it did not answer within " + std::to_string(kKeeperDisplaySeconds) + " s";
    result.words = desktopmodes::words(unanswered);
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0)
        return result;
    const pid_t worker = ::fork();
    if (worker == 0) {
        ::close(answer[0]);
        const std::string line = answerLine(desktopmodes::restore(display, noted)) + "\n";
        writeAll(answer[1], line.data(), line.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    if (worker < 0) {
        ::close(answer[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kKeeperDisplaySeconds);
    std::string buffer;
    std::string line;
    if (readLine(answer[0], buffer, line, &deadline)) {
        const std::size_t space = line.find(' ');
        result.outcome = std::atoi(line.substr(0, space).c_str());
        result.words = space == std::string::npos ? "" : line.substr(space + 1);
    } else if (std::chrono::steady_clock::now() < deadline) {
        // The worker ended without an answer: its connection broke (the server went away).
        unanswered.cause = "the connection to it broke";
        result.words = desktopmodes::words(unanswered);
    }
    ::kill(worker, SIGKILL);
    while (::waitpid(worker, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(answer[0]);
    return result;
}

void onDisplayLost()
{
    ::_exit(1);
}

int keep(const std::string& display)
{
    // Nothing of the run is held: not its folder, and its signals are not ours.
    if (::chdir("/") != 0) {
        // The keeper works from any folder; "/" only frees the run's.
    }
    std::signal(SIGPIPE, SIG_IGN);
    desktopmodes::onDisplayLost(&onDisplayLost);

    desktopplan::DisplaySetUp noted;
    std::string why;
    if (!desktopmodes::note(display, noted, why)) {
        sendLine(kLinkFd, "none " + why);
        return 0;
    }
    if (!sendLine(kLinkFd, "ready"))
        return 0;

    std::string buffer;
    std::string line;
    bool heard = false;
    Attempt unheard; // the last answer the program may not have had
    while (readLine(kLinkFd, buffer, line)) {
        if (line == "forget")
            return 0;
        if (line == "heard") {
            heard = true;
        } else if (line == "check") {
            unheard = attempt(display, noted);
            heard = false;
            sendLine(kLinkFd, std::to_string(unheard.outcome) + " " + unheard.words);
        }
    }
    // The program is gone without giving the desktop back, or without hearing that it was.
    const Attempt last = attempt(display, noted);
    if (last.outcome != desktopmodes::Restored::AlreadyBack)
        logLine(last.words);
    else if (!heard && unheard.outcome == desktopmodes::Restored::SetBack)
        logLine(unheard.words);
    else if (!heard)
        logLine(last.words);
    return 0;
}

// -- the program's side ------------------------------------------------------------------------

struct Link {
    std::mutex mutex;
    int fd = -1;
    pid_t pid = -1;
    pid_t last = -1;
    std::string buffer;
};

Link& link()
{
    // Never destroyed: the last give-back comes at exit.
    static Link& l = *new Link;
    return l;
}

void debugLine(const std::string& line)
{
    outputDebugString((line + "\n").c_str());
}

// A keeper that has ended is reaped, waiting at most limit for it.
void reap(pid_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Closes the link; the keeper, if any, is left to its end's work.
void closeLink(Link& l)
{
    if (l.fd >= 0)
        ::close(l.fd);
    l.fd = -1;
    l.pid = -1;
    l.buffer.clear();
}

pid_t spawnKeeper(const std::string& display, int keeperEnd)
{
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    // Copies above the keeper's own numbers, so that no hand-over overwrites another's source.
    const int linkCopy = ::fcntl(keeperEnd, F_DUPFD_CLOEXEC, 10);
    if (linkCopy < 0)
        return -1;
    const int log = debugLogDescriptor();
    const int logCopy = log >= 0 ? ::fcntl(log, F_DUPFD_CLOEXEC, 10) : -1;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, linkCopy, kLinkFd);
    if (logCopy >= 0)
        posix_spawn_file_actions_adddup2(&files, logCopy, kLogFd);
    posix_spawn_file_actions_addclosefrom_np(&files, logCopy >= 0 ? kLogFd + 1 : kLogFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string argument = kKeeperArgument;
    std::string displayArgument = display;
    char* argv[] = {self, argument.data(), displayArgument.data(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, "/proc/self/exe", &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    ::close(linkCopy);
    if (logCopy >= 0)
        ::close(logCopy);
    return failed ? -1 : pid;
}

} // namespace

bool isKeeperCall(int argc, char** argv)
{
    return argc == 3 && std::strcmp(argv[1], kKeeperArgument) == 0;
}

int runKeeper(int argc, char** argv)
{
    // Only the program starts a keeper, with its socket on 3: started by hand, there is no
    // program to keep the desktop for, and 3 may be any file of the caller's.
    struct stat link {};
    if (!isKeeperCall(argc, argv) || ::fstat(kLinkFd, &link) != 0 || !S_ISSOCK(link.st_mode)) {
        static const char refusal[] = "demo: --desktop-keeper is started by the program itself, not by hand\n";
        writeAll(STDERR_FILENO, refusal, sizeof refusal - 1);
        ::_exit(2);
    }
    struct stat log {};
    logFd = ::fstat(kLogFd, &log) == 0 && S_ISREG(log.st_mode) ? kLogFd : -1;
    const int status = keep(argv[2]);
    // No static object of the program's is torn down here: the keeper made none of its state.
    ::_exit(status);
}

bool start(const std::string& displayName)
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.fd >= 0)
        return true;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        debugLine(std::string("Window - no keeper of the desktop: ") + std::strerror(errno));
        return false;
    }
    const pid_t pid = spawnKeeper(displayName, ends[1]);
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        debugLine("Window - no keeper of the desktop: it could not be started");
        return false;
    }
    l.fd = ends[0];
    l.pid = pid;
    l.last = pid;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    std::string line;
    if (readLine(l.fd, l.buffer, line, &deadline) && line == "ready")
        return true;
    if (line.rfind("none ", 0) == 0) {
        debugLine("Window - the desktop's set-up not noted: " + line.substr(5));
    } else {
        ::kill(pid, SIGKILL);
        debugLine("Window - no keeper of the desktop: it did not start within " +
                  std::to_string(kStartLimit.count()) + " s");
    }
    closeLink(l);
    reap(pid, std::chrono::milliseconds(1000));
    return false;
}

bool running()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.fd >= 0;
}

Answer check(std::chrono::milliseconds limit)
{
    Answer answer;
    Link& l = link();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Another thread's use of the link is waited for within the same bound (a plain mutex tried
    // again: a timed one's clock-based lock is one the thread checker does not follow).
    while (!l.mutex.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            answer.kind = Answer::NoAnswer;
            return answer;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::unique_lock<std::mutex> lock(l.mutex, std::adopt_lock);
    if (l.fd < 0)
        return answer;
    answer.kind = Answer::NoAnswer;
    std::string line;
    if (!sendLine(l.fd, "check") || !readLine(l.fd, l.buffer, line, &deadline))
        return answer;
    const std::size_t space = line.find(' ');
    const int outcome = std::atoi(line.substr(0, space).c_str());
    answer.kind = Answer::Answered;
    answer.back = outcome == desktopmodes::Restored::AlreadyBack || outcome == desktopmodes::Restored::SetBack;
    answer.words = space == std::string::npos ? "" : line.substr(space + 1);
    sendLine(l.fd, "heard");
    return answer;
}

void forget()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.fd < 0)
        return;
    const pid_t pid = l.pid;
    sendLine(l.fd, "forget");
    closeLink(l);
    reap(pid, std::chrono::milliseconds(1000));
}

void letGo()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    closeLink(l);
}

pid_t lastKeeperProcess()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.last;
}

} // namespace desktopkeeper
} // namespace platform
