// The program's side of its link to the desktop's keeper: the keeper started (spawnKeeper,
// start), asked (check) and told how to end (the three set-back calls), and each of its
// processes reaped. The keeper's own life is DesktopKeeperProcess.cpp; their lines,
// DesktopKeeperLink.
//
// Sections: the link and the keeper's process; the start; the asks and the ends.

#include "platform/win/DesktopKeeper.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/DisplayWait.h"
#include "platform/win/DesktopKeeperLink.h"
#include "platform/win/DesktopModes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace desktopkeeper {

namespace {

// -- the link and the keeper's process ---------------------------------------------------------

struct Link {
    // One start at a time. The link's own mutex is held only to read or publish it, never while
    // a keeper notes the display: an end on another thread asks the link while it waits.
    std::mutex starting;
    std::mutex mutex;
    int fd = -1;
    pid_t pid = -1;
    pid_t last = -1;
    std::string buffer;
    int owed = 0;      // answers to checks no one waited for to the end, still to come
    bool keptToTheEnd = false; // asked nothing more; the link closes at the process's end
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

// Each keeper that answered is reaped by a thread of its own as soon as it ends, so that none is
// left a zombie for the rest of the run: one the program told to set back now, or one stopped on
// its own. One that did not answer is start's alone to end and reap: its process id is never one
// the system has given to another since.
void reapWhenItEnds(pid_t pid)
{
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the keeper is reaped at the program's next word to it, or with
        // the process.
    }
}

// The keeper's process has ended (reaped here, its status then in status, or by its reaper
// already).
bool ended(pid_t pid, int* status = nullptr)
{
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
}

// Waits at most limit for a keeper to end; whether it did.
bool reap(pid_t pid, std::chrono::milliseconds limit, int* status = nullptr)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended(pid, status)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// How a process ended, from its wait status ("exit status 1", "killed by SIGSEGV").
std::string endWords(int status)
{
    if (WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        return name ? std::string("killed by SIG") + name : "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

// Closes the link; the keeper, if any, is left to its end's work.
void closeLink(Link& l)
{
    if (l.fd >= 0)
        ::close(l.fd);
    l.fd = -1;
    l.pid = -1;
    l.buffer.clear();
    l.owed = 0;
    l.keptToTheEnd = false;
}

bool keeperEnded(Link& l)
{
    if (l.pid <= 0 || !ended(l.pid))
        return false;
    l.pid = -1;
    return true;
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
    // The stops meant for the program are blocked from the keeper's first instruction: one that
    // comes while the loader and the static objects run waits for keep(), which hears it. Every
    // other signal is at its default.
    const sigset_t stops = stopSignalSet();
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &stops);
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

// -- the start ---------------------------------------------------------------------------------

bool start(const std::string& displayName, const desktopplan::Area& programAt)
{
    Link& l = link();
    std::lock_guard<std::mutex> one(l.starting);
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        if (l.fd >= 0)
            return true;
    }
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
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.last = pid;
    }
    const int fd = ends[0];
    std::string buffer;
    std::string line;
    Read read = Read::Closed;
    {
        // The keeper notes the display's set-up before it answers: a display that does not
        // answer holds this wait, which the stop watch bounds as any other on the display.
        const DisplayWait onTheDisplay;
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        read = readLine(fd, buffer, line, &deadline);
    }
    // The program's first word, where it shows (the CRTCs there are the ones it changes; none
    // given: every one): the keeper knows from it that the program goes on to switch.
    const std::string program = programAt.width > 0 && programAt.height > 0
                                    ? "program " + std::to_string(programAt.x) + " " + std::to_string(programAt.y) +
                                          " " + std::to_string(programAt.width) + " " +
                                          std::to_string(programAt.height)
                                    : "program";
    if (read == Read::Line && line == "ready" && sendLine(fd, program)) {
        reapWhenItEnds(pid);
        std::lock_guard<std::mutex> lock(l.mutex);
        l.fd = fd;
        l.pid = pid;
        l.buffer = buffer;
        return true;
    }
    ::close(fd);
    int status = 0;
    if (read == Read::Line && line.rfind("none ", 0) == 0) {
        debugLine("Window - the desktop's set-up not noted: " + line.substr(5));
    } else if (read == Read::Late) {
        ::kill(pid, SIGKILL);
        debugLine("Window - no keeper of the desktop: it did not start within " +
                  std::to_string(kStartLimit.count()) + " s");
    } else if (reap(pid, std::chrono::milliseconds(1000), &status)) {
        debugLine("Window - no keeper of the desktop: it ended as it started (" + endWords(status) + ")");
        return false;
    } else {
        debugLine("Window - no keeper of the desktop: its link closed as it started");
    }
    if (!reap(pid, std::chrono::milliseconds(1000)))
        reapWhenItEnds(pid);
    return false;
}

// -- the asks and the ends ----------------------------------------------------------------------

bool running()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.fd >= 0 && !l.keptToTheEnd;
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
    if (l.fd < 0 || l.keptToTheEnd)
        return answer;
    auto gone = [&] {
        answer.kind = Answer::Gone;
        closeLink(l);
        return answer;
    };
    if (keeperEnded(l) || !sendLine(l.fd, "check"))
        return gone();
    std::string line;
    for (;;) {
        const Read read = readLine(l.fd, l.buffer, line, &deadline);
        if (read == Read::Closed || (read != Read::Line && keeperEnded(l)))
            return gone();
        if (read != Read::Line) {
            // Its answer comes later, if at all: the next check passes over it.
            ++l.owed;
            answer.kind = Answer::NoAnswer;
            return answer;
        }
        if (l.owed == 0)
            break;
        --l.owed;
    }
    const AnswerLine answered = readAnswerLine(line);
    const int outcome = answered.outcome;
    answer.kind = Answer::Answered;
    // Left to another run's keeper counts as back: this run has nothing more to set.
    answer.back = outcome == desktopmodes::Restored::AlreadyBack || outcome == desktopmodes::Restored::SetBack ||
                  outcome == desktopmodes::Restored::LeftToAnother;
    answer.words = answered.words;
    sendLine(l.fd, "heard");
    return answer;
}

void endWithoutSettingBack()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.fd < 0)
        return;
    const pid_t pid = l.pid;
    sendLine(l.fd, kEndWithoutSettingBack);
    closeLink(l);
    if (pid > 0)
        reap(pid, std::chrono::milliseconds(1000));
}

void setBackNow()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.fd < 0)
        return;
    sendLine(l.fd, kSetBackNow);
    closeLink(l);
}

void setBackAfterTheProgram()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.keptToTheEnd = l.fd >= 0;
}

pid_t lastKeeperProcess()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.last;
}

} // namespace desktopkeeper
} // namespace platform
