#include "platform/os/DebugOutput.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandle.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SdlInput.h"
#include "tests/support/StopSignalScope.h"
#include "tests/support/Utf8Letters.h"
#include "tests/support/WindowChangesSeen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

// The message box is a window of our own with a modal loop: answered by a click or a key, and
// ended at once when the system asks the program to end, as a signal does.

namespace {

class MessageBoxWindow : public ::testing::Test {
protected:
    void SetUp() override { resetMessageQueue(); }
    void TearDown() override
    {
        setCallProcHook({});
        resetMessageQueue();
    }
};

struct Seen {
    HWND box = nullptr;
    std::string title;
    std::string text;
    int paints = 0;
};

// Watches the box's messages; at its first frame runs act (the user's answer).
void watch(Seen& seen, std::function<void(HWND box)> act)
{
    setCallProcHook([&seen, act](HWND hwnd, unsigned message, WPARAM, LPARAM) {
        const DialogModel* model = dialogModel(hwnd);
        if (!model || message != WM_PAINT || seen.paints++ > 0)
            return;
        seen.box = hwnd;
        seen.title = getWindowText(hwnd);
        for (const auto& c : model->controls()) {
            if (c.layout.kind == ControlKind::Static)
                seen.text = c.layout.text;
        }
        act(hwnd);
    });
}

void pushClick(HWND box, int id)
{
    const DialogControl& c = dialogModel(box)->find(id)->layout;
    sdlInput::click(sdlInput::windowId(box), dialogUnitsToPixelsX(c.x + c.width / 2),
                    dialogUnitsToPixelsY(c.y + c.height / 2));
}

} // namespace

TEST_F(MessageBoxWindow, AClickOnOkAnswersAndTheBoxShowsTheTextUnderItsCaption)
{
    Seen seen;
    watch(seen, [](HWND box) { pushClick(box, IDOK); });
    const std::string text = "IniFile::loadIniFile - file not found:/a/rather/long/folder/of/the/program/that/"
                             "goes/on/and/on/demo.cfg";
    EXPECT_EQ(showMessageBoxWindow(text.c_str(), "Fatal", MB_OK), IDOK);
    ASSERT_NE(seen.box, nullptr);
    EXPECT_FALSE(isWindow(seen.box));
    EXPECT_EQ(seen.title, "Fatal");
    // A long path is broken after a separator, and nothing of it is lost.
    EXPECT_EQ(seen.text, "IniFile::loadIniFile - file not found:/a/rather/long/folder/of/the/\n"
                         "program/that/goes/on/and/on/demo.cfg");
}

// A line without a blank or a separator is broken at the box's width (72 bytes), between
// UTF-8 letters: a letter across the break goes whole to the next line.
TEST_F(MessageBoxWindow, ALineWithoutABlankBreaksBetweenLetters)
{
    constexpr int kBoxWidth = 72;
    for (const LetterAcrossCut& row : kLettersAcrossACut) {
        SCOPED_TRACE(describe(row));
        const std::string text = textWithLetterAt(std::size_t(kBoxWidth + row.from), row.letter, 100, 'x');
        Seen seen;
        watch(seen, [](HWND box) { pushClick(box, IDOK); });
        EXPECT_EQ(showMessageBoxWindow(text.c_str(), "Fatal", MB_OK), IDOK);
        const std::size_t cut = std::size_t(kBoxWidth + row.cut);
        EXPECT_EQ(seen.text, text.substr(0, cut) + "\n" + text.substr(cut));
    }
}

TEST_F(MessageBoxWindow, EnterIsOkAndEscapeIsCancel)
{
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        unsigned type;
        int answer;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, MB_OKCANCEL, IDCANCEL},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, MB_OKCANCEL, IDOK},
        // A box with OK alone answers OK however it is closed.
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, MB_OK, IDOK},
    };
    for (const Case& c : cases) {
        Seen seen;
        // The keys come without a window: they go to the box, which has the focus.
        watch(seen, [&c](HWND) { sdlInput::tap(0, c.sym, c.scancode); });
        EXPECT_EQ(showMessageBoxWindow("Go on?", "Question", c.type), c.answer) << c.sym;
        EXPECT_GE(seen.paints, 1);
    }
}

TEST_F(MessageBoxWindow, TheSystemAskingToEndClosesTheBoxAndNoLaterBoxWaits)
{
    // What SDL makes of SIGINT or SIGTERM.
    Seen seen;
    watch(seen, [](HWND) { sdlInput::quit(); });
    EXPECT_EQ(showMessageBoxWindow("Couldn't create Direct3D-Device", "Couldn't create Direct3D-Device", MB_OK), IDOK);
    EXPECT_GE(seen.paints, 1) << "the box was drawn, then closed";
    EXPECT_FALSE(isWindow(seen.box));
    EXPECT_TRUE(isEndRequested());
    // Another box now only goes to the log: nobody waits for an answer.
    Seen later;
    watch(later, [](HWND) {});
    EXPECT_EQ(messageBox("later", "later", MB_OK), IDOK);
    EXPECT_EQ(later.paints, 0);
}

namespace {

void noStopCheck() {}

} // namespace

// A box shown while the display stalls ends within the bound like every other wait on it: each
// of its window's changes on the display (its map, its unmap) is made inside a wait, as are its
// pumps and its drawing.
TEST_F(MessageBoxWindow, EachChangeOfTheBoxOnTheDisplayIsMadeInAWait)
{
    StopSignalScope scope;
    // A bound every wait has reached at once: a wait under way is one past it.
    setStopCheck(&noStopCheck, 3600.0, 0.0);
    WindowChangesSeen seen;
    Seen box;
    watch(box, [](HWND hwnd) { pushClick(hwnd, IDOK); });
    EXPECT_EQ(showMessageBoxWindow("Go on?", "Question", MB_OK), IDOK);
    EXPECT_TRUE(seen.saw(SDL_WINDOWEVENT_SHOWN));
    EXPECT_TRUE(seen.saw(SDL_WINDOWEVENT_HIDDEN));
    for (const WindowChangesSeen::Change& change : seen.changes())
        EXPECT_TRUE(change.inAWait) << "SDL's change " << int(change.event) << " outside a wait on the display";
}

namespace {

const char* const offThreadChildMarker = "ENGINE_BOX_OFF_THE_VIDEO_THREAD_CHILD";

// What a thread other than the main one finds: whether headless, whether a box was logged
// rather than shown, and whether the video was up after it.
struct OffThread {
    bool headless = false;
    bool logged = false;
    bool videoUp = false;
};

OffThread onAnotherThread(Seen& seen)
{
    OffThread found;
    std::string said;
    const DebugSink before = setDebugSink([&said](const char* text, TextKind) { said += text; });
    watch(seen, [](HWND box) { pushClick(box, IDOK); });
    std::thread([&found] {
        found.headless = isHeadless();
        EXPECT_EQ(messageBox("a frame could not be saved", "JPEG", MB_OK), IDOK);
    }).join();
    setCallProcHook({});
    setDebugSink(before);
    found.logged = said.find("MessageBox [JPEG] a frame could not be saved\n") != std::string::npos;
    found.videoUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    return found;
}

} // namespace

// The child: a fresh process, no video driver named, nothing started yet.
TEST(MessageBoxOffTheVideoThreadChild, NoVideoStartAndNoBoxOffTheVideoThread)
{
    if (!std::getenv(offThreadChildMarker))
        GTEST_SKIP() << "runs only as the child of MessageBoxOffTheVideoThread";
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    struct Step {
        const char* display; // null: none named
        bool startOnTheMainThread;
        bool headless;
    };
    const Step steps[] = {
        // Before any start: the environment answers, and nothing is started.
        {nullptr, false, true},
        {":1999", false, false},
        // Started on the main thread (offscreen): the running driver answers, not the display named.
        {":1999", true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.display ? step.display : "no display") +
                     (step.startOnTheMainThread ? ", started" : ""));
        if (step.display)
            ::setenv("DISPLAY", step.display, 1);
        else
            ::unsetenv("DISPLAY");
        if (step.startOnTheMainThread) {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ASSERT_TRUE(windowing::initVideo());
            ::unsetenv("SDL_VIDEODRIVER");
        }
        Seen seen;
        const OffThread found = onAnotherThread(seen);
        EXPECT_EQ(found.headless, step.headless);
        EXPECT_TRUE(found.logged) << "the box was not logged";
        EXPECT_EQ(seen.paints, 0) << "a box shown off the video thread";
        EXPECT_EQ(found.videoUp, step.startOnTheMainThread) << "the video's start is the main thread's";
    }
}

// The window system's calls belong to the thread its video started on, the main one in the
// program: a message from another thread (a frame's save on a thread of its own) starts no
// video and shows no box there; it goes to the log.
TEST(MessageBoxOffTheVideoThread, StartsNoVideoAndShowsNoBox)
{
    if (std::getenv(offThreadChildMarker))
        GTEST_SKIP() << "this is the child";
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(runInChild([&self] {
                  ::setenv(offThreadChildMarker, "1", 1);
                  ::execl(self, self, "--gtest_filter=MessageBoxOffTheVideoThreadChild.*",
                          static_cast<char*>(nullptr));
                  return 127;
              }),
              0);
}
