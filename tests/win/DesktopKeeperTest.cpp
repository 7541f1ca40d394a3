// The desktop's keeper on an X server that can change its mode (Xorg with the dummy video driver,
// started by DemoEndsTest.py, which runs these cases there): what it notes, when it notes anew,
// and what it sets back when the program's side lets go; and a set-back refused half way.
#include "platform/os/DebugOutput.h"
#include "platform/win/DesktopKeeper.h"
#include "platform/win/DesktopModes.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <fcntl.h>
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
// let go, its reaper's: then it is gone). A keeper that never ends fails the case rather than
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
        desktopkeeper::letGo();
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
    // Let go, the keeper sets the desktop back and ends, as it does after the program's death.
    desktopkeeper::letGo();
    ASSERT_TRUE(ends(keeper));
    EXPECT_EQ(screenSize(), "1024 x 768");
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
    desktopkeeper::letGo();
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
    desktopkeeper::letGo();
    EXPECT_TRUE(ends(keeper));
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
