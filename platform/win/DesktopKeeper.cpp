#include "platform/win/DesktopKeeper.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/DisplayWait.h"
#include "platform/os/WriteAll.h"
#include "platform/win/DesktopModes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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

// What waiting for a line came to.
enum class Read {
    Line,    // one is in line
    Closed,  // the link's end (or an error on it)
    Late,    // the deadline passed
    Stopped, // a stop signal came (only where stops are heard)
};

// The keeper's stop signal that came (0: none); the three are blocked but while it waits for
// the program's word.
volatile std::sig_atomic_t stopSignal = 0;

void onStop(int signum)
{
    stopSignal = signum;
}

// Reads up to a line's end into line (without it); waits at most until deadline (none: for
// good). With hearStops, a stop signal is taken while it waits, and ends the wait.
Read readLine(int fd, std::string& buffer, std::string& line,
              const std::chrono::steady_clock::time_point* deadline = nullptr, bool hearStops = false)
{
    for (;;) {
        const std::size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return Read::Line;
        }
        // Past the deadline what has come already is still read (a word, or the link's end).
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd wait{fd, POLLIN, 0};
        int ready = 0;
        if (hearStops) {
            sigset_t during;
            ::sigprocmask(SIG_SETMASK, nullptr, &during);
            for (int signum : {SIGTERM, SIGHUP, SIGINT})
                sigdelset(&during, signum);
            const timespec limit{timeout / 1000, (timeout % 1000) * 1000000L};
            ready = ::ppoll(&wait, 1, timeout < 0 ? nullptr : &limit, &during);
            if (ready < 0 && errno == EINTR && stopSignal)
                return Read::Stopped;
        } else {
            ready = ::poll(&wait, 1, timeout);
        }
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Read::Closed;
        if (ready == 0) {
            if (timeout == 0)
                return Read::Late;
            continue;
        }
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Read::Closed;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// An answer's line: "<outcome> <words>", the outcome desktopmodes::Restored's.
std::string answerLine(const desktopmodes::Restored& restored)
{
    return std::to_string(static_cast<int>(restored.outcome)) + " " + desktopmodes::words(restored);
}

// -- the keeper's life -------------------------------------------------------------------------

// How its line begins: what ended its watch.
enum class End {
    ProgramEnded, // the link closed without a word
    LetGo,        // the program goes on without it
    Stopped,      // a stop signal, and the program neither let go nor ended within kStopLimit
};

void logLine(const std::string& opening, const std::string& words)
{
    const std::string line = "Window - the desktop's keeper, " + opening + ": " + words + "\n";
    if (logFd >= 0)
        writeAll(logFd, line.data(), line.size());
}

const char* signalName(int signum)
{
    switch (signum) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "a signal";
    }
}

unsigned displaySeconds()
{
    const char* value = std::getenv(kDisplaySecondsVariable);
    if (!value || !*value)
        return kKeeperDisplaySeconds;
    char* end = nullptr;
    const unsigned long seconds = std::strtoul(value, &end, 10);
    return *end == '\0' && seconds >= 1 && seconds <= 3600 ? static_cast<unsigned>(seconds) : kKeeperDisplaySeconds;
}

// One attempt at the set-back, in a worker process of the keeper's: a display that does not
// answer (stopped, or held grabbed by a program that hangs) keeps only the worker, which is
// ended past the bound; the keeper goes on waiting for its next word.
struct Attempt {
    int outcome = desktopmodes::Restored::Unreachable;
    std::string words;
    std::vector<desktopplan::CrtcSetUp> given;
};

// The worker's answer: the outcome and words on the first line, then a line for each mode given
// in place of a refused one: "given <crtc> <mode> <width> <height>".
std::string workerAnswer(const desktopmodes::Restored& restored)
{
    std::string text = answerLine(restored) + "\n";
    for (const desktopplan::CrtcSetUp& c : restored.given)
        text += "given " + std::to_string(c.crtc) + " " + std::to_string(c.mode.mode) + " " +
                std::to_string(c.mode.width) + " " + std::to_string(c.mode.height) + "\n";
    return text;
}

void readGiven(const std::string& line, const desktopplan::Note& note, std::vector<desktopplan::CrtcSetUp>& given)
{
    unsigned long crtc = 0;
    desktopplan::ModeSize mode;
    if (std::sscanf(line.c_str(), "given %lu %lu %d %d", &crtc, &mode.mode, &mode.width, &mode.height) != 4)
        return;
    for (const desktopplan::CrtcSetUp& noted : note.setUp.crtcs) {
        if (noted.crtc == crtc) {
            desktopplan::CrtcSetUp c = noted;
            c.mode = mode;
            given.push_back(c);
        }
    }
}

Attempt attempt(const std::string& display, const desktopplan::Note& note)
{
    const unsigned seconds = displaySeconds();
    Attempt result;
    desktopmodes::Restored unanswered;
    unanswered.width = note.setUp.width;
    unanswered.height = note.setUp.height;
    unanswered.cause = "it did not answer within " + std::to_string(seconds) + " s";
    result.words = desktopmodes::words(unanswered);
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0)
        return result;
    const pid_t worker = ::fork();
    if (worker == 0) {
        // The link is the keeper's alone: a worker left behind never holds it open.
        ::close(kLinkFd);
        ::close(answer[0]);
        const std::string text = workerAnswer(desktopmodes::restore(display, note));
        writeAll(answer[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    if (worker < 0) {
        ::close(answer[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string buffer;
    std::string line;
    const Read first = readLine(answer[0], buffer, line, &deadline);
    if (first == Read::Line) {
        const std::size_t space = line.find(' ');
        result.outcome = std::atoi(line.substr(0, space).c_str());
        result.words = space == std::string::npos ? "" : line.substr(space + 1);
        while (readLine(answer[0], buffer, line, &deadline) == Read::Line)
            readGiven(line, note, result.given);
    } else if (first == Read::Closed) {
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
    // A stop meant for the program (`pkill -f demo`) reaches the keeper too: it is heard as a
    // word while the keeper waits for the program's, never taken by its default. Blocked from
    // its spawn on (one that came since waits), and so in the workers too, whose set-back a stop
    // never cuts off.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signum : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&stops, signum);
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
    struct sigaction stop {};
    stop.sa_handler = &onStop;
    sigemptyset(&stop.sa_mask);
    for (int signum : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signum, &stop, nullptr);
    desktopmodes::onDisplayLost(&onDisplayLost);

    desktopplan::Note note;
    std::string why;
    if (!desktopmodes::note(display, note.setUp, why)) {
        sendLine(kLinkFd, "none " + why);
        return 0;
    }
    if (!sendLine(kLinkFd, "ready"))
        return 0;

    std::string buffer;
    std::string line;
    // The program's first word follows "ready" before it switches: a link closed before it is a
    // program that ended without changing anything, and there is nothing to set back or say.
    bool spoken = false;
    bool heard = false;
    Attempt unheard;       // the last answer the program may not have had
    std::string heardWords; // the last one it logged
    End end = End::ProgramEnded;
    int stoppedBy = 0;
    std::chrono::steady_clock::time_point stopDeadline;
    for (;;) {
        const Read read = readLine(kLinkFd, buffer, line, stoppedBy ? &stopDeadline : nullptr, !stoppedBy);
        if (read == Read::Closed && !spoken)
            return 0;
        if (read == Read::Closed)
            break;
        if (read == Read::Late) {
            end = End::Stopped;
            break;
        }
        if (read == Read::Stopped) {
            stoppedBy = stopSignal;
            stopDeadline = std::chrono::steady_clock::now() + kStopLimit;
            continue;
        }
        spoken = true;
        if (line == "forget")
            return 0;
        if (line == "let go") {
            end = End::LetGo;
            break;
        }
        desktopplan::Area area;
        if (std::sscanf(line.c_str(), "program %d %d %d %d", &area.x, &area.y, &area.width, &area.height) == 4) {
            note.program = desktopplan::crtcsShowing(note.setUp, area);
        } else if (line == "heard") {
            heard = true;
            heardWords = unheard.words;
        } else if (line == "check") {
            unheard = attempt(display, note);
            for (const desktopplan::CrtcSetUp& given : unheard.given)
                desktopplan::keepStandIn(note, given);
            heard = false;
            sendLine(kLinkFd, std::to_string(unheard.outcome) + " " + unheard.words);
        }
    }
    // The program is gone, or goes on without the keeper, without the desktop given back, or
    // without having heard that it was.
    const Attempt last = attempt(display, note);
    const std::string opening = end == End::LetGo       ? "let go by the program"
                                : end == End::Stopped ? std::string("stopped by ") + signalName(stoppedBy) +
                                                            " while the program ran"
                                                      : "after the program's end";
    // Whatever it set now is said; a refusal the program has logged already is not said again.
    const bool untold = !heard || end == End::Stopped;
    if (last.outcome == desktopmodes::Restored::AlreadyBack) {
        if (untold)
            logLine(opening, unheard.outcome == desktopmodes::Restored::SetBack && !heard ? unheard.words : last.words);
    } else if (untold || last.outcome == desktopmodes::Restored::SetBack || last.words != heardWords) {
        logLine(opening, last.words);
    }
    return 0;
}

// -- the program's side ------------------------------------------------------------------------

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
    bool left = false; // asked nothing more; the link closes at the process's end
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
// left a zombie for the rest of the run: one the program let go, or one stopped on its own. One
// that did not answer is start's alone to end and reap: its process id is never one the system
// has given to another since.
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
    l.left = false;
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
    sigset_t stops;
    sigemptyset(&stops);
    for (int signum : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&stops, signum);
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
    // Its own name in `ps -e` and `top`, not the executable's ("exe", as it is started through
    // /proc/self/exe): one that says what it is, and that `killall demo` and `pkill demo` pass over.
    ::prctl(PR_SET_NAME, kKeeperName, 0, 0, 0);
    struct stat log {};
    logFd = ::fstat(kLogFd, &log) == 0 && S_ISREG(log.st_mode) ? kLogFd : -1;
    const int status = keep(argv[2]);
    // No static object of the program's is torn down here: the keeper made none of its state.
    ::_exit(status);
}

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

bool running()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.fd >= 0 && !l.left;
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
    if (l.fd < 0 || l.left)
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
    if (pid > 0)
        reap(pid, std::chrono::milliseconds(1000));
}

void letGo()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.fd < 0)
        return;
    sendLine(l.fd, "let go");
    closeLink(l);
}

void leave()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.left = l.fd >= 0;
}

pid_t lastKeeperProcess()
{
    Link& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.last;
}

} // namespace desktopkeeper
} // namespace platform
