// The desktop's keeper on an X server that can change its mode (Xorg with the dummy video driver,
// started by DemoEndsTest.py, which runs these cases there): what it notes, when it notes anew,
// and what it sets back when the program's side tells it to set back now; and a set-back refused
// half way.
#include "platform/os/DebugOutput.h"
#include "platform/win/DesktopGiveBack.h"
#include "platform/win/DesktopKeeper.h"
#include "platform/win/DesktopModes.h"
#include "platform/win/KeeperIdentity.h"
#include "platform/win/Window.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/KeeperStart.h"
#include "tests/support/StopSignalScope.h"
#include "tests/support/TempDirectory.h"
#include "tests/win/PausedChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

const char* const kXorgMarker = "ENGINE_XORG_CHILD";

LRESULT plainProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    return defWindowProc(hwnd, message, wParam, lParam);
}

// The screen's size as xrandr reads it back from the server ("1024 x 768"). The window system
// library's requests are sent first: it ungrabs the server after a mode switch, and the ungrab
// waits in its buffer until its connection is flushed, as the program's message loop does.
std::string screenSize()
{
    MSG msg;
    while (peekMessage(msg, PM_REMOVE))
        dispatchMessage(msg);
    std::string text;
    if (FILE* xrandr = ::popen("xrandr 2>/dev/null", "r")) {
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, xrandr))
            text += chunk;
        ::pclose(xrandr);
    }
    std::smatch current;
    return std::regex_search(text, current, std::regex(R"(current (\d+) x (\d+))")) ? current[1].str() + " x " +
                                                                                          current[2].str()
                                                                                    : "unread";
}

// The keeper's end: it is this process's child, so its status is ours to wait for (or, for one
// told to set back now, its reaper's: then it is gone). A keeper that never ends fails the case rather than
// hang it.
bool ends(pid_t keeper)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const pid_t done = ::waitpid(keeper, nullptr, WNOHANG);
        if (done == keeper || (done < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class DesktopKeeperChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv(kXorgMarker))
            GTEST_SKIP() << "runs only on the X server DemoEndsTest.py starts";
        ASSERT_TRUE(registerClass("KeeperWindow", plainProc));
        hwnd = createWindowEx(0, "KeeperWindow", "keeper", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, 320, 200, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ASSERT_EQ(screenSize(), "1024 x 768");
    }

    void TearDown() override
    {
        setFullScreenSwitchForTest(nullptr);
        if (hwnd)
            destroyWindow(hwnd);
        desktopkeeper::setBackNow();
    }

    HWND hwnd = nullptr;
};

int refusedSwitch(void*, unsigned)
{
    return -1;
}

} // namespace

// A second switch while in full screen keeps the desktop's note: taken anew there, it would
// hold the program's own mode.
TEST_F(DesktopKeeperChild, ASecondSwitchInFullScreenKeepsTheFirstNote)
{
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Exclusive, 640, 480));
    const pid_t keeper = desktopkeeper::lastKeeperProcess();
    ASSERT_GT(keeper, 0);
    EXPECT_EQ(screenSize(), "640 x 480");
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Exclusive, 800, 600));
    ASSERT_EQ(desktopkeeper::lastKeeperProcess(), keeper) << "a second keeper noted the program's mode";
    EXPECT_EQ(screenSize(), "800 x 600");
    // Told to set back now, the keeper sets the desktop back and ends, as it does after the
    // program's death.
    desktopkeeper::setBackNow();
    ASSERT_TRUE(ends(keeper));
    EXPECT_EQ(screenSize(), "1024 x 768");
}

// The keeper writes into the run's log: a write past a file-size limit, or to a link whose
// program has gone, fails with its error and never ends the keeper (which would leave the
// display in the program's mode). Its own start sets that, whatever it was started with.
TEST_F(DesktopKeeperChild, AKeeperTakesNoSignalOfAWriteThatFails)
{
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Exclusive, 640, 480));
    const pid_t keeper = desktopkeeper::lastKeeperProcess();
    ASSERT_GT(keeper, 0);
    std::ifstream status("/proc/" + std::to_string(keeper) + "/status");
    unsigned long long ignored = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigIgn:", 0) == 0)
            ignored = std::stoull(line.substr(7), nullptr, 16);
    desktopkeeper::setBackNow();
    ASSERT_TRUE(ends(keeper));
    for (int signal : {SIGXFSZ, SIGPIPE})
        EXPECT_TRUE((ignored >> (signal - 1)) & 1u) << strsignal(signal);
}

// Back in a window, the desktop is the user's again: the keeper ends, and a later switch notes
// the set-up the user has chosen since.
TEST_F(DesktopKeeperChild, OutOfFullScreenTheNoteIsForgottenAndTheNextSwitchNotesAfresh)
{
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Exclusive, 640, 480));
    const pid_t first = desktopkeeper::lastKeeperProcess();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Windowed));
    EXPECT_FALSE(desktopkeeper::running());
    EXPECT_TRUE(ends(first)) << "the keeper is left after its note was forgotten";
    EXPECT_EQ(screenSize(), "1024 x 768");

    ASSERT_EQ(std::system("xrandr -s 800x600"), 0);
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Exclusive, 640, 480));
    const pid_t second = desktopkeeper::lastKeeperProcess();
    EXPECT_NE(second, first);
    desktopkeeper::setBackNow();
    ASSERT_TRUE(ends(second));
    EXPECT_EQ(screenSize(), "800 x 600") << "the first note was set back over the user's choice";
}

// A switch refused leaves the window a window: the keeper started for it has nothing to keep.
TEST_F(DesktopKeeperChild, ARefusedSwitchLeavesNoKeeper)
{
    setFullScreenSwitchForTest(&refusedSwitch);
    EXPECT_FALSE(setFullScreen(hwnd, FullScreenMode::Exclusive, 640, 480));
    const pid_t keeper = desktopkeeper::lastKeeperProcess();
    ASSERT_GT(keeper, 0);
    EXPECT_FALSE(desktopkeeper::running());
    EXPECT_TRUE(ends(keeper));
}

// At the end, an answer that the display is not back (the server did not answer the keeper
// within its bound, 1 s here) is not taken for one that it is: the keeper is asked nothing more,
// but keeps its note, to check again once the process has ended.
TEST_F(DesktopKeeperChild, AnEndThatFoundTheDisplayNotBackLeavesTheKeeperItsNote)
{
    const char* server = std::getenv("ENGINE_XORG_PID");
    ASSERT_NE(server, nullptr);
    ::setenv(desktopkeeper::kDisplaySecondsVariable, "1", 1);
    const char* display = std::getenv("DISPLAY");
    const bool started = desktopkeeper::start(display ? display : "");
    ::unsetenv(desktopkeeper::kDisplaySecondsVariable);
    ASSERT_TRUE(started);
    const pid_t keeper = desktopkeeper::lastKeeperProcess();
    std::string said;
    const DebugSink before = setDebugSink([&](const char* text, TextKind) { said += text; });
    ::kill(std::atoi(server), SIGSTOP);
    giveBackTheDesktop();
    ::kill(std::atoi(server), SIGCONT);
    setDebugSink(before);
    // Within the program's own 2 s (on a machine so busy that it is not, "left to its keeper").
    EXPECT_TRUE(said.find("not set back (it did not answer within 1 s)") != std::string::npos ||
                said.find("left to its keeper") != std::string::npos)
        << said;
    EXPECT_FALSE(desktopkeeper::running());
    EXPECT_EQ(::waitpid(keeper, nullptr, WNOHANG), 0) << "the keeper ended: its note was forgotten";
    desktopkeeper::setBackNow();
    EXPECT_TRUE(ends(keeper));
}

// A keeper started as the program starts one, its socket on 3 and a log of the case's on 4; the
// case is its program, and holds the other end (link).
pid_t keeperOfTheCase(const std::string& log, int& link)
{
    char self[4096] = {};
    int ends[2];
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return -1;
    const char* display = std::getenv("DISPLAY");
    const pid_t child = ::fork();
    if (child == 0) {
        const int file = ::open(log.c_str(), O_WRONLY | O_APPEND);
        const int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(ends[1], 3);
        ::dup2(file, 4);
        for (int fd : {0, 1, 2})
            ::dup2(quiet, fd);
        ::closefrom(5);
        ::execl(self, self, desktopkeeper::kKeeperArgument, display ? display : "", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    link = ends[0];
    return child;
}

// The keeper's first line on the link (empty: none within the guard against a hang).
std::string firstLine(int link)
{
    std::string line;
    char c = 0;
    pollfd wait{link, POLLIN, 0};
    while (::poll(&wait, 1, 120000) == 1 && ::read(link, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// A keeper's start made as a case says (keeperStart), for a display no server holds: the lines
// the program's side said of it, and whether it is left unreaped (it is start's to reap: no
// other thread waits for one that never answered).
struct StartOfACase {
    std::vector<std::string> said;
    bool leftUnreaped = true;
};

StartOfACase startAKeeper(const std::string& how, std::atomic<bool>* returned = nullptr)
{
    StartOfACase result;
    DebugCapture capture;
    ::setenv(keeperStart::kVariable, how.c_str(), 1);
    const bool started = desktopkeeper::start(":65000");
    if (returned)
        *returned = true;
    ::unsetenv(keeperStart::kVariable);
    EXPECT_FALSE(started) << "a keeper runs for a display no server holds";
    result.said = capture.lines();
    const pid_t keeper = desktopkeeper::lastKeeperProcess();
    if (keeper <= 0)
        return result;
    const pid_t done = ::waitpid(keeper, nullptr, WNOHANG);
    result.leftUnreaped = !(done < 0 && errno == ECHILD);
    if (done == 0) {
        // Still running: the case ends it, as no other will.
        ::kill(keeper, SIGKILL);
        ::waitpid(keeper, nullptr, 0);
    }
    return result;
}

// A keeper that ends as it starts is said to have done so, in words true of its end: not that
// it did not start within the bound (it was never waited for that long), and it is not killed
// (its process id, once reaped, may be another's).
TEST(DesktopKeeper, AKeeperThatEndsAsItStartsIsSaidToAndReaped)
{
    const struct {
        const char* how;
        const char* said;
    } rows[] = {
        {"exit 3", "Window - no keeper of the desktop: it ended as it started (exit status 3)"},
        // Every signal but the three stops is at its default in the keeper.
        {"raise 10", "Window - no keeper of the desktop: it ended as it started (killed by SIGUSR1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        const StartOfACase start = startAKeeper(row.how);
        EXPECT_EQ(start.said, std::vector<std::string>{row.said});
        EXPECT_FALSE(start.leftUnreaped);
    }
}

// This process's threads that wait for a child's end (a keeper's reaper among them).
int threadsWaitingForAChild()
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream wchan(task.path() / "wchan");
        std::string where;
        count += (wchan >> where) && where == "do_wait" ? 1 : 0;
    }
    return count;
}

// The state letter of one of this process's threads ('S': asleep in a wait), from /proc.
char threadState(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may hold blanks: the state follows its closing one.
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() ? line[name + 2] : '?';
}

// What a thread that waits for a child's end shows as its wait channel here: a thread of the
// case's own waits for a child it made, and its channel is read once it sleeps there. Some
// kernels hide the channel (it reads "0").
std::string waitChannelOfAWaitingThread()
{
    int hold[2];
    if (::pipe(hold) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        // Ends once the case lets go of the pipe's other end.
        ::close(hold[1]);
        char byte = 0;
        while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(hold[0]);
    if (child < 0) {
        ::close(hold[1]);
        return "no child";
    }
    std::atomic<pid_t> waiter{0};
    std::thread waiting([&waiter, child] {
        waiter = static_cast<pid_t>(::gettid());
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    });
    // Once it is known and asleep, its only wait is the one for the child; a look that comes as
    // it goes to sleep may still read another, so the channel is read until it says do_wait,
    // a while at most (where the kernel hides it, it never does).
    std::string channel = "never asleep";
    if (untilOrAMinute([&waiter] { return waiter.load() != 0 && threadState(waiter.load()) == 'S'; })) {
        for (int look = 0; look < 200 && channel != "do_wait"; ++look) {
            if (look > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream wchan("/proc/self/task/" + std::to_string(waiter.load()) + "/wchan");
            channel.clear();
            wchan >> channel;
        }
    }
    ::close(hold[1]);
    waiting.join();
    return channel;
}

// A keeper that never answers is waited for to the bound, then killed and reaped by start
// alone: no other thread waits for its end meanwhile, which could reap it before the kill and
// leave its process id to another process. Where the kernel hides the threads' wait channels
// no such thread could be seen: the case says so and is skipped rather than passed.
TEST(DesktopKeeper, AKeeperThatNeverAnswersIsKilledAtTheBoundAndReaped)
{
    const std::string channel = waitChannelOfAWaitingThread();
    if (channel != "do_wait")
        GTEST_SKIP() << "a thread waiting for its child shows \"" << channel
                     << "\" as its wait channel here, not do_wait: a thread waiting for the keeper could not be seen";
    const int before = threadsWaitingForAChild();
    const pid_t earlier = desktopkeeper::lastKeeperProcess();
    int mostWaiting = before;
    bool keeperSeen = false;
    StartOfACase start;
    std::atomic<bool> done{false};
    // Watched to start's return, not past it: the case's own wait for a keeper start left
    // running would count too.
    std::thread starting([&] { start = startAKeeper("hang", &done); });
    // A waiting thread, where there is one, is there the whole time.
    while (!done) {
        keeperSeen = keeperSeen || desktopkeeper::lastKeeperProcess() != earlier;
        if (keeperSeen)
            mostWaiting = std::max(mostWaiting, threadsWaitingForAChild());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    starting.join();
    EXPECT_EQ(mostWaiting, before) << "a thread waited for the keeper's end while start did";
    EXPECT_EQ(start.said, std::vector<std::string>{"Window - no keeper of the desktop: it did not start within 5 s"});
    EXPECT_FALSE(start.leftUnreaped);
}

// A stop meant for the program (`pkill -f demo`) that reaches the keeper as it starts, before its
// own handling is set up, waits for it: the keeper lives on to answer (here that no display
// could be noted), as it does to a stop that comes later.
TEST(DesktopKeeper, AStopThatReachesAKeeperAsItStartsLeavesItAnswering)
{
    for (const int signum : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signum);
        const StartOfACase start = startAKeeper("raise " + std::to_string(signum));
        ASSERT_EQ(start.said.size(), 1u);
        EXPECT_EQ(start.said[0].rfind("Window - the desktop's set-up not noted: ", 0), 0u) << start.said[0];
        EXPECT_FALSE(start.leftUnreaped);
    }
}

// The program's first word follows the keeper's "ready" before it switches: a program that ended
// before it (the stop watch's end while the keeper noted a display that did not answer) changed
// nothing, and the keeper ends without a line about it. After it, the keeper's end says what it
// found.
TEST_F(DesktopKeeperChild, AProgramThatEndsBeforeItsFirstWordLeavesTheKeeperNothingToSay)
{
    const struct {
        const char* word; // null: none
        const char* logged;
    } rows[] = {
        {nullptr, ""},
        {"program", "Window - the desktop's keeper, after the program's end: the display at its 1024 x 768 again\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word ? row.word : "no word");
        char log[] = "/tmp/keeper_log_XXXXXX";
        const int file = ::mkstemp(log);
        ASSERT_GE(file, 0);
        ::close(file);
        int link = -1;
        const pid_t keeper = keeperOfTheCase(log, link);
        ASSERT_GT(keeper, 0);
        EXPECT_EQ(firstLine(link), "ready");
        if (row.word) {
            const std::string word = std::string(row.word) + "\n";
            EXPECT_EQ(::write(link, word.data(), word.size()), static_cast<ssize_t>(word.size()));
        }
        ::close(link);
        EXPECT_TRUE(ends(keeper));
        EXPECT_EQ(readWholeFile(log), row.logged);
        ::unlink(log);
    }
}

// Started by hand there is no program to keep the desktop for, and 3 may be any file of the
// caller's: the keeper refuses, and writes nothing there.
TEST(DesktopKeeper, StartedByHandItRefusesAndLeavesTheCallersFilesAlone)
{
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    char path[] = "/tmp/keeper_fd3_XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(file, 3);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        ::execl(self, self, desktopkeeper::kKeeperArgument, ":0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    struct stat written {};
    ASSERT_EQ(::fstat(file, &written), 0);
    EXPECT_EQ(written.st_size, 0);
    ::close(file);
    ::unlink(path);
}

// The set-back itself, in a process of its own that makes no other X call (the X error handler
// is the process's): DemoEndsTest.py runs this suite alone. A screen size the server refuses
// (beyond its largest) stops the set-back after the program's CRTC was switched off: it goes on
// again as it was, never left dark.
TEST(DesktopModesChild, ARefusedScreenSizeSwitchesOnAgainWhatTheSetBackSwitchedOff)
{
    if (!std::getenv(kXorgMarker))
        GTEST_SKIP() << "runs only on the X server DemoEndsTest.py starts";
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    desktopplan::DisplaySetUp before;
    std::string why;
    ASSERT_TRUE(desktopmodes::note(display, before, why)) << why;
    desktopplan::Note note;
    note.setUp = before;
    desktopplan::CrtcSetUp* lit = nullptr;
    for (desktopplan::CrtcSetUp& c : note.setUp.crtcs)
        if (c.on() && !lit)
            lit = &c;
    ASSERT_NE(lit, nullptr);
    // Noted at another mode of its output, on a screen wider than the server allows.
    for (const desktopplan::OutputSetUp& o : note.setUp.outputs)
        for (const desktopplan::ModeSize& m : o.modes)
            if (o.output == lit->outputs.front() && m.mode != lit->mode.mode)
                lit->mode = m;
    ASSERT_NE(lit->mode.mode, before.crtcs[static_cast<std::size_t>(lit - note.setUp.crtcs.data())].mode.mode);
    note.setUp.width = 40000;
    const desktopmodes::Restored restored = desktopmodes::restore(display, note);
    EXPECT_EQ(restored.outcome, desktopmodes::Restored::Failed);
    EXPECT_EQ(restored.cause.rfind("the screen's size was refused: ", 0), 0u) << restored.cause;
    desktopplan::DisplaySetUp after;
    ASSERT_TRUE(desktopmodes::note(display, after, why)) << why;
    ASSERT_EQ(after.crtcs.size(), before.crtcs.size());
    for (std::size_t i = 0; i < after.crtcs.size(); ++i)
        EXPECT_TRUE(after.crtcs[i] == before.crtcs[i]) << "CRTC " << i << " at mode " << after.crtcs[i].mode.width;
    EXPECT_EQ(after.width, before.width);
}

namespace {

// A keeper of the shared note in a process of its own that does nothing (it only has to run):
// the other run's keeper, as this process's own keeper sees it.
struct OtherKeeper {
    PausedChild process;
    desktopkeeper::KeeperId id = desktopkeeper::keeperOfProcess(process.pid());

    void end() { process.end(); }
};

void setScreen(const char* size)
{
    ASSERT_EQ(std::system((std::string("xrandr -s ") + size).c_str()), 0) << size;
}

std::string sizeOf(const desktopplan::DisplaySetUp& setUp)
{
    return std::to_string(setUp.width) + " x " + std::to_string(setUp.height);
}

} // namespace

// Two runs of the program on one display: the second's keeper takes the user's set-up from the
// first's note, never the first run's mode; whichever run ends first leaves the display to the
// other, and the last one's keeper sets it back. A note held only by a keeper that has ended is
// not taken.
TEST(DesktopModesChild, RunsOnOneDisplayShareTheUsersNoteAndTheLastSetsItBack)
{
    if (!std::getenv(kXorgMarker))
        GTEST_SKIP() << "runs only on the X server DemoEndsTest.py starts";
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    std::string why;
    desktopplan::DisplaySetUp user;
    ASSERT_TRUE(desktopmodes::note(display, user, why)) << why;
    ASSERT_EQ(sizeOf(user), "1024 x 768");
    const desktopkeeper::KeeperId self = desktopkeeper::thisKeeper();
    for (const bool firstEndsFirst : {false, true}) {
        SCOPED_TRACE(firstEndsFirst ? "the first run ends first" : "the second run ends first");
        OtherKeeper second;
        desktopplan::Note first;
        ASSERT_TRUE(desktopmodes::noteShared(display, self, first.setUp, why)) << why;
        EXPECT_EQ(sizeOf(first.setUp), "1024 x 768");
        // The first run in full screen at its own mode, then the second starts.
        setScreen("640x480");
        desktopplan::Note later;
        ASSERT_TRUE(desktopmodes::noteShared(display, second.id, later.setUp, why)) << why;
        EXPECT_EQ(sizeOf(later.setUp), "1024 x 768") << "the first run's mode taken for the user's";
        desktopplan::DisplaySetUp now;
        if (firstEndsFirst) {
            EXPECT_EQ(desktopmodes::restore(display, first, self, desktopmodes::Turn::Check).outcome,
                      desktopmodes::Restored::LeftToAnother);
            ASSERT_TRUE(desktopmodes::note(display, now, why));
            EXPECT_EQ(sizeOf(now), "640 x 480") << "set back under the other run";
            EXPECT_EQ(desktopmodes::restore(display, later, second.id, desktopmodes::Turn::Last).outcome,
                      desktopmodes::Restored::SetBack);
        } else {
            EXPECT_EQ(desktopmodes::restore(display, later, second.id, desktopmodes::Turn::Last).outcome,
                      desktopmodes::Restored::LeftToAnother);
            ASSERT_TRUE(desktopmodes::note(display, now, why));
            EXPECT_EQ(sizeOf(now), "640 x 480") << "set back under the other run";
            EXPECT_EQ(desktopmodes::restore(display, first, self, desktopmodes::Turn::Check).outcome,
                      desktopmodes::Restored::SetBack);
        }
        ASSERT_TRUE(desktopmodes::note(display, now, why));
        EXPECT_EQ(sizeOf(now), "1024 x 768");
    }

    // A run killed with its keeper (nothing of it left to set back): its note is not the user's.
    OtherKeeper killed;
    desktopplan::DisplaySetUp noted;
    ASSERT_TRUE(desktopmodes::noteShared(display, killed.id, noted, why)) << why;
    killed.end();
    setScreen("800x600");
    ASSERT_TRUE(desktopmodes::noteShared(display, self, noted, why)) << why;
    EXPECT_EQ(sizeOf(noted), "800 x 600");
    desktopplan::Note last;
    last.setUp = noted;
    EXPECT_EQ(desktopmodes::restore(display, last, self, desktopmodes::Turn::Last).outcome,
              desktopmodes::Restored::AlreadyBack);
    setScreen("1024x768");
}
