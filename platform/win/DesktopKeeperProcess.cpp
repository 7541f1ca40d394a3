// The desktop's keeper as a process of its own: main hands it its life (runKeeper), in which it
// notes the display's set-up, waits for the program's words on the link and sets the display
// back when the program asks, goes on without it, or ends. Each set-back is made in a worker
// process, so that a display that does not answer keeps only the worker. The program's side of
// the link is DesktopKeeper.cpp; what the keeper does for each word is told in DesktopKeeper.h.
//
// Sections: its stops and its log; one attempt at the set-back (a worker); its watch over the
// link (keep); the call from main.

#include "platform/os/StopSignals.h"
#include "platform/os/WriteAll.h"
#include "platform/win/DesktopKeeper.h"
#include "platform/win/DesktopKeeperLink.h"
#include "platform/win/DesktopModes.h"
#include "platform/win/KeeperIdentity.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace desktopkeeper {

namespace {

// -- its stops and its log ---------------------------------------------------------------------

// The log as the keeper found it on kLogFd (-1: the program had none open).
int logFd = -1;

// The keeper's stop signal that came (0: none); the three are blocked but while it waits for
// the program's word.
volatile std::sig_atomic_t stopSignal = 0;

void onStop(int signum)
{
    stopSignal = signum;
}

// How its line begins: what ended its watch.
enum class End {
    ProgramEnded, // the link closed without a word
    SetBackNow,   // the program goes on without it
    Stopped,      // a stop signal, and the program neither said so nor ended within kStopLimit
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

// -- one attempt at the set-back (a worker) ----------------------------------------------------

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
    std::string text = answerLine(restored.outcome, desktopmodes::words(restored)) + "\n";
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

Attempt attempt(const std::string& display, const desktopplan::Note& note, const KeeperId& self,
                desktopmodes::Turn turn)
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
        const std::string text = workerAnswer(desktopmodes::restore(display, note, self, turn));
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
        const AnswerLine answered = readAnswerLine(line);
        result.outcome = answered.outcome;
        result.words = answered.words;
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

// -- its watch over the link -------------------------------------------------------------------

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
    // Its log lines past a file-size limit fail as the program's do, never ending the keeper.
    ignoreWriteFailureSignals();
    // A stop meant for the program (`pkill -f demo`) reaches the keeper too: it is heard as a
    // word while the keeper waits for the program's, never taken by its default. Blocked from
    // its spawn on (one that came since waits), and so in the workers too, whose set-back a stop
    // never cuts off.
    const sigset_t stops = stopSignalSet();
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
    struct sigaction stop {};
    stop.sa_handler = &onStop;
    sigemptyset(&stop.sa_mask);
    for (int signum : kStopSignals)
        ::sigaction(signum, &stop, nullptr);
    desktopmodes::onDisplayLost(&onDisplayLost);

    // The user's set-up, as another run's keeper on the display may hold it already.
    const KeeperId self = thisKeeper();
    desktopplan::Note note;
    std::string why;
    if (!desktopmodes::noteShared(display, self, note.setUp, why)) {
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
        const Read read = readLine(kLinkFd, buffer, line, stoppedBy ? &stopDeadline : nullptr, stoppedBy ? nullptr : &stopSignal);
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
        if (line == kEndWithoutSettingBack)
            return 0;
        if (line == kSetBackNow) {
            end = End::SetBackNow;
            break;
        }
        desktopplan::Area area;
        if (std::sscanf(line.c_str(), "program %d %d %d %d", &area.x, &area.y, &area.width, &area.height) == 4) {
            note.program = desktopplan::crtcsShowing(note.setUp, area);
        } else if (line == "heard") {
            heard = true;
            heardWords = unheard.words;
        } else if (line == "check") {
            unheard = attempt(display, note, self, desktopmodes::Turn::Check);
            for (const desktopplan::CrtcSetUp& given : unheard.given)
                desktopplan::keepStandIn(note, given);
            heard = false;
            sendLine(kLinkFd, answerLine(unheard.outcome, unheard.words));
        }
    }
    // The program is gone, or goes on without the keeper, without the desktop given back, or
    // without having heard that it was.
    const Attempt last = attempt(display, note, self, desktopmodes::Turn::Last);
    const std::string opening = end == End::SetBackNow  ? "let go by the program"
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

} // namespace

// -- the call from main ------------------------------------------------------------------------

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

} // namespace desktopkeeper
} // namespace platform
