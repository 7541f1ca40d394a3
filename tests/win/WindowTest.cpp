#include "platform/os/DebugOutput.h"
#include "platform/win/DesktopGiveBack.h"
#include "platform/win/DesktopKeeper.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "tests/support/SdlInput.h"
#include "tests/support/StopSignalScope.h"
#include "tests/support/WindowChangesSeen.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

struct Seen {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen> g_seen;
// Lets a test take over single messages; returns true when it handled one.
std::function<bool(HWND, unsigned, WPARAM, LPARAM, LRESULT&)> g_override;

LRESULT recordingProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(Seen{message, wParam, lParam});
    LRESULT result = 0;
    if (g_override && g_override(hwnd, message, wParam, lParam, result))
        return result;
    if (message == WM_DESTROY) {
        postQuitMessage(0);
        return 0;
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetMessageQueue();
        g_seen.clear();
        g_override = nullptr;
        ASSERT_TRUE(registerClass("MyWindow", recordingProc, CS_VREDRAW | CS_HREDRAW | CS_OWNDC));
        hwnd = createWindowEx(WS_EX_TOPMOST, "MyWindow", "Demo Engine >> Production", WS_OVERLAPPEDWINDOW,
                              CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
    }

    void TearDown() override
    {
        g_override = nullptr;
        destroyWindow(hwnd);
        resetMessageQueue();
    }

    // One message pass as the program's loops run it; true when the quit came.
    bool drain()
    {
        MSG msg;
        while (peekMessage(msg, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return true;
            translateMessage(msg);
            dispatchMessage(msg);
        }
        return false;
    }

    void shownAndQuiet()
    {
        showWindow(hwnd, SW_SHOW);
        drain();
        g_seen.clear();
    }

    static std::vector<Seen> only(std::initializer_list<unsigned> messages)
    {
        std::vector<Seen> out;
        for (const Seen& s : g_seen) {
            for (unsigned m : messages) {
                if (s.message == m)
                    out.push_back(s);
            }
        }
        return out;
    }

    Uint32 windowId() const { return sdlInput::windowId(hwnd); }

    void pushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        ASSERT_TRUE(sdlInput::key(windowId(), sym, scancode, type == SDL_KEYDOWN, mod, repeat));
    }

    void pushWindowEvent(Uint8 event, Sint32 data1 = 0, Sint32 data2 = 0)
    {
        ASSERT_TRUE(sdlInput::windowEvent(windowId(), event, data1, data2));
    }

    HWND hwnd = nullptr;
};

} // namespace

TEST_F(WindowTest, CreatesAnOpenGlWindowOfTheClassWithTitleStylesAndClientSize)
{
    SDL_Window* window = sdlWindowOf(hwnd);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowFromSdl(window), hwnd);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Demo Engine >> Production");
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(flags & SDL_WINDOW_ALWAYS_ON_TOP);
    EXPECT_FALSE(isWindowVisible(hwnd));

    RECT client;
    ASSERT_TRUE(getClientRect(hwnd, client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);

    // Creation tells the procedure about itself and its size, in that order.
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, unsigned(WM_CREATE));
    EXPECT_EQ(g_seen[1].message, unsigned(WM_SIZE));
    EXPECT_EQ(g_seen[1].lParam, makeLParam(320, 200));

    // Showing activates it.
    g_seen.clear();
    showWindow(hwnd, SW_SHOW);
    EXPECT_TRUE(isWindowVisible(hwnd));
    ASSERT_EQ(only({WM_ACTIVATE}).size(), 1u);
    EXPECT_EQ(only({WM_ACTIVATE})[0].wParam, WPARAM(WA_ACTIVE));
}

TEST_F(WindowTest, ClassRegistryKeepsOneProcedurePerName)
{
    EXPECT_TRUE(registerClass("MyWindow", recordingProc));
    EXPECT_FALSE(registerClass("MyWindow", [](HWND, unsigned, WPARAM, LPARAM) -> LRESULT { return 0; }));
    EXPECT_EQ(createWindowEx(0, "NoSuchClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr), nullptr);
    EXPECT_FALSE(registerClass("", recordingProc));
}

TEST_F(WindowTest, CarriesAnOpenGl33CoreContext)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindowOf(hwnd));
    ASSERT_NE(context, nullptr) << SDL_GetError();
    EXPECT_GE(epoxy_gl_version(), 33);
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context);
}

TEST_F(WindowTest, KeysArriveAsVirtualKeys)
{
    struct Row {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        unsigned vk;
    };
    const Row rows[] = {
        {SDLK_a, SDL_SCANCODE_A, 0x41},         {SDLK_z, SDL_SCANCODE_Z, 0x5A},
        {SDLK_0, SDL_SCANCODE_0, 0x30},         {SDLK_9, SDL_SCANCODE_9, 0x39},
        {SDLK_F1, SDL_SCANCODE_F1, 0x70},       {SDLK_F11, SDL_SCANCODE_F11, 0x7A},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},     {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10}, {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0x10},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0x11}, {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20}, {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22}, {SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},   {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0x65},
        // The layout decides: QWERTZ's key in the Y position gives 'Z'.
        {SDLK_z, SDL_SCANCODE_Y, 0x5A},
        // A key whose character is not Latin keeps its position.
        {0x44F, SDL_SCANCODE_Z, 0x5A},
    };
    shownAndQuiet();
    for (const Row& row : rows) {
        pushKey(SDL_KEYDOWN, row.sym, row.scancode);
        pushKey(SDL_KEYUP, row.sym, row.scancode);
    }
    drain();
    const std::vector<Seen> keys = only({WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(keys.size(), 2 * (sizeof(rows) / sizeof(rows[0])));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i / 2);
        EXPECT_EQ(keys[i].message, i % 2 ? unsigned(WM_KEYUP) : unsigned(WM_KEYDOWN));
        EXPECT_EQ(keys[i].wParam, rows[i / 2].vk);
    }
}

TEST_F(WindowTest, AutoRepeatComesAsFurtherPresses)
{
    shownAndQuiet();
    pushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    pushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 1);
    pushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
    drain();
    const std::vector<Seen> keys = only({WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].message, unsigned(WM_KEYDOWN));
    EXPECT_EQ(keys[1].message, unsigned(WM_KEYDOWN));
    EXPECT_EQ(keys[2].message, unsigned(WM_KEYUP));
    for (const Seen& k : keys)
        EXPECT_EQ(k.wParam, 65u);
    // The previous-state bit tells a repeat from a fresh press.
    EXPECT_EQ((keys[0].lParam >> 30) & 1, 0);
    EXPECT_EQ((keys[1].lParam >> 30) & 1, 1);
}

TEST_F(WindowTest, AltCombinationsAndF10AreSystemKeys)
{
    shownAndQuiet();
    pushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    pushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LALT);
    pushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_LALT);
    pushKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE);
    pushKey(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10);
    pushKey(SDL_KEYUP, SDLK_F10, SDL_SCANCODE_F10);
    drain();
    EXPECT_TRUE(only({WM_KEYDOWN, WM_KEYUP}).empty());
    const std::vector<Seen> downs = only({WM_SYSKEYDOWN});
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].wParam, WPARAM(VK_MENU));
    EXPECT_EQ(downs[1].wParam, 65u);
    EXPECT_EQ(downs[2].wParam, WPARAM(VK_F10));

    // Ctrl with Alt (AltGr) is an ordinary key.
    g_seen.clear();
    pushKey(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_LALT | KMOD_LCTRL);
    drain();
    ASSERT_EQ(only({WM_KEYDOWN}).size(), 1u);
    EXPECT_EQ(only({WM_KEYDOWN})[0].wParam, WPARAM('Q'));

    // Alt+F4 closes the window through the system command.
    g_seen.clear();
    pushKey(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    EXPECT_TRUE(drain());
    EXPECT_FALSE(isWindow(hwnd));
    ASSERT_EQ(only({WM_SYSCOMMAND}).size(), 1u);
    EXPECT_EQ(only({WM_SYSCOMMAND})[0].wParam, WPARAM(SC_CLOSE));
}

TEST_F(WindowTest, MouseGivesClientPositionsAndButtons)
{
    shownAndQuiet();
    sdlInput::motion(windowId(), 320, 50);
    struct Button {
        Uint8 button;
        unsigned down, up;
    };
    const Button buttons[] = {{SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP},
                              {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP},
                              {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP}};
    for (const Button& b : buttons) {
        for (bool down : {true, false})
            sdlInput::button(windowId(), b.button, down, 7, 9);
    }
    drain();

    // The cursor is asked for first, as on every move in the client area.
    const std::vector<Seen> moves = only({WM_SETCURSOR, WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].message, unsigned(WM_SETCURSOR));
    EXPECT_EQ(loWord(static_cast<std::uintptr_t>(moves[0].lParam)), unsigned(HTCLIENT));
    EXPECT_EQ(moves[1].message, unsigned(WM_MOUSEMOVE));
    RECT client;
    getClientRect(hwnd, client);
    const unsigned x = loWord(static_cast<std::uintptr_t>(moves[1].lParam));
    const unsigned y = hiWord(static_cast<std::uintptr_t>(moves[1].lParam));
    EXPECT_EQ(float(x) / float(client.right), 1.0f);
    EXPECT_EQ(float(y) / float(client.bottom), 0.25f);
    // The packed position itself: x in the low word, y in the high word, in client pixels.
    EXPECT_EQ(static_cast<std::uintptr_t>(moves[1].lParam), (std::uintptr_t(50) << 16) | 320u);

    const std::vector<Seen> clicks = only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP});
    ASSERT_EQ(clicks.size(), 6u);
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(clicks[i].message, i % 2 ? buttons[i / 2].up : buttons[i / 2].down);
        EXPECT_EQ(clicks[i].lParam, makeLParam(7, 9));
        EXPECT_EQ(static_cast<std::uintptr_t>(clicks[i].lParam), (std::uintptr_t(9) << 16) | 7u);
    }
}

TEST_F(WindowTest, WindowEventsBecomeSizeActivatePaintMessages)
{
    shownAndQuiet();
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // A size reported while minimised is not a new size.
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1, 1);
    drain();

    const std::vector<Seen> sizes = only({WM_SIZE});
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].wParam, WPARAM(SIZE_RESTORED));
    EXPECT_EQ(sizes[0].lParam, makeLParam(640, 480));
    EXPECT_EQ(sizes[1].wParam, WPARAM(SIZE_MINIMIZED));
    const std::vector<Seen> activations = only({WM_ACTIVATE});
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0].wParam, WPARAM(WA_INACTIVE));
    EXPECT_EQ(activations[1].wParam, WPARAM(WA_ACTIVE));
    // The new size left something to paint; the default paint validates it, so once.
    EXPECT_EQ(only({WM_PAINT}).size(), 1u);
    g_seen.clear();
    drain();
    EXPECT_TRUE(only({WM_PAINT}).empty());
}

TEST_F(WindowTest, MovingAndResizingTheRealWindowReportsTheNewSize)
{
    shownAndQuiet();
    ASSERT_TRUE(moveWindow(hwnd, 10, 20, 400, 300, true));
    drain();
    RECT client;
    getClientRect(hwnd, client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    const std::vector<Seen> sizes = only({WM_SIZE});
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().lParam, makeLParam(400, 300));

    // Borderless full screen covers the display; back in a window the size returns.
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    g_seen.clear();
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Desktop));
    drain();
    EXPECT_EQ(getFullScreen(hwnd), FullScreenMode::Desktop);
    getClientRect(hwnd, client);
    EXPECT_EQ(client.right, display.w);
    EXPECT_EQ(client.bottom, display.h);
    ASSERT_FALSE(only({WM_SIZE}).empty());
    EXPECT_EQ(only({WM_SIZE}).back().lParam, makeLParam(display.w, display.h));

    g_seen.clear();
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Windowed));
    drain();
    getClientRect(hwnd, client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    ASSERT_FALSE(only({WM_SIZE}).empty());
    EXPECT_EQ(only({WM_SIZE}).back().lParam, makeLParam(400, 300));
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindowOf(hwnd)) & SDL_WINDOW_ALWAYS_ON_TOP);

    // Exclusive full screen takes a display mode.
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Exclusive, display.w, display.h, 0));
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindowOf(hwnd)) & SDL_WINDOW_FULLSCREEN);
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Windowed, 640, 480));
    drain();
    getClientRect(hwnd, client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(WindowTest, PopupStyleIsBorderlessAndTopMostFollowsInsertAfter)
{
    // The offscreen driver keeps no frame, so SDL's flags only move on a real display.
    const bool realDisplay = std::string(SDL_GetCurrentVideoDriver()) != "offscreen";
    auto flags = [&] { return SDL_GetWindowFlags(sdlWindowOf(hwnd)); };

    setWindowLong(hwnd, GWL_STYLE, static_cast<long>(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    EXPECT_TRUE(isWindowVisible(hwnd));
    EXPECT_EQ(static_cast<unsigned>(getWindowLong(hwnd, GWL_STYLE)), WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    if (realDisplay) {
        EXPECT_TRUE(flags() & SDL_WINDOW_BORDERLESS);
        EXPECT_FALSE(flags() & SDL_WINDOW_RESIZABLE);
    }
    setWindowLong(hwnd, GWL_STYLE, static_cast<long>(WS_OVERLAPPEDWINDOW));
    if (realDisplay) {
        EXPECT_FALSE(flags() & SDL_WINDOW_BORDERLESS);
        EXPECT_TRUE(flags() & SDL_WINDOW_RESIZABLE);
    }

    setWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(static_cast<unsigned>(getWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_TOPMOST, 0u);
    if (realDisplay) {
        EXPECT_FALSE(flags() & SDL_WINDOW_ALWAYS_ON_TOP);
    }
    setWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(static_cast<unsigned>(getWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_TOPMOST, unsigned(WS_EX_TOPMOST));
    if (realDisplay) {
        EXPECT_TRUE(flags() & SDL_WINDOW_ALWAYS_ON_TOP);
    }
}

TEST_F(WindowTest, SizeMoveCommandsBracketWithEnterAndExit)
{
    shownAndQuiet();
    sendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE, 0);
    sendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE, 0);
    const std::vector<Seen> bracket = only({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE});
    ASSERT_EQ(bracket.size(), 4u);
    EXPECT_EQ(bracket[0].message, unsigned(WM_ENTERSIZEMOVE));
    EXPECT_EQ(bracket[1].message, unsigned(WM_EXITSIZEMOVE));
    EXPECT_EQ(bracket[2].message, unsigned(WM_ENTERSIZEMOVE));
    EXPECT_EQ(bracket[3].message, unsigned(WM_EXITSIZEMOVE));

    // A procedure that swallows the command (as full screen does) gets neither.
    g_seen.clear();
    g_override = [](HWND, unsigned message, WPARAM, LPARAM, LRESULT& result) {
        result = 0;
        return message == WM_SYSCOMMAND;
    };
    sendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_TRUE(only({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}).empty());
}

TEST_F(WindowTest, CursorFollowsTheSetCursorAnswer)
{
    shownAndQuiet();
    // Full screen hides it by setting no cursor.
    g_override = [](HWND, unsigned message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_SETCURSOR)
            return false;
        setCursor(nullptr);
        result = 1;
        return true;
    };
    sdlInput::motion(windowId(), 0, 0);
    drain();
    EXPECT_FALSE(isCursorShown());

    // Windowed, the default brings the arrow back.
    g_override = nullptr;
    sdlInput::motion(windowId(), 0, 0);
    drain();
    EXPECT_TRUE(isCursorShown());
}

TEST_F(WindowTest, CloseDestroysAndQuitComesAfterPendingMessages)
{
    shownAndQuiet();
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    pushKey(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B);
    // The pump runs inside the first peek: everything SDL had is queued before the quit.
    MSG msg;
    std::vector<unsigned> order;
    while (peekMessage(msg, PM_REMOVE)) {
        order.push_back(msg.message);
        if (msg.message == WM_QUIT)
            break;
        dispatchMessage(msg);
    }
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), unsigned(WM_QUIT));
    EXPECT_FALSE(isWindow(hwnd));
    // The close ran the whole chain: system command, close, destroy.
    const std::vector<Seen> chain = only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0].message, unsigned(WM_SYSCOMMAND));
    EXPECT_EQ(chain[1].message, unsigned(WM_CLOSE));
    EXPECT_EQ(chain[2].message, unsigned(WM_DESTROY));
    // The key posted to the window after the close went with the window.
    EXPECT_TRUE(only({WM_KEYDOWN}).empty());
}

TEST_F(WindowTest, WaitReturnsForAnSdlEventAndGetMessageEndsWithQuit)
{
    shownAndQuiet();
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    // Returns for the key rather than sitting out its minute.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitMessage(60000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    g_override = [](HWND, unsigned message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE)
            postQuitMessage(0);
        return false;
    };
    MSG msg;
    int dispatched = 0;
    while (getMessage(msg)) {
        dispatchMessage(msg);
        ASSERT_LT(++dispatched, 100);
    }
    EXPECT_EQ(msg.message, unsigned(WM_QUIT));
    EXPECT_EQ(only({WM_KEYDOWN}).size(), 1u);
}

// The program's own stop signals take the place of the window system's quit event: each closes
// the windows as their user would, once, and asks the program to end from the moment it came.
TEST_F(WindowTest, EachStopSignalClosesTheWindowsOnceAndAsksToEnd)
{
    shownAndQuiet();
    StopSignalScope scope;
    // The window stays, so that a second signal finds it.
    g_override = [](HWND, unsigned message, WPARAM, LPARAM, LRESULT& result) {
        result = 0;
        return message == WM_CLOSE;
    };
    EXPECT_FALSE(isEndRequested());
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(isEndRequested()) << "before the window layer took it";
    drain();
    EXPECT_EQ(only({WM_CLOSE}).size(), 1u);
    drain();
    EXPECT_EQ(only({WM_CLOSE}).size(), 1u) << "a signal is taken once";
    ASSERT_EQ(std::raise(SIGHUP), 0);
    drain();
    EXPECT_EQ(only({WM_CLOSE}).size(), 2u) << "a closed terminal";
    ASSERT_EQ(std::raise(SIGINT), 0);
    drain();
    EXPECT_EQ(only({WM_CLOSE}).size(), 3u);
    // A new run in the process starts without them.
    resetMessageQueue();
    EXPECT_FALSE(isEndRequested());
    drain();
    EXPECT_EQ(only({WM_CLOSE}).size(), 3u);
}

namespace {

void noStopCheck() {}

} // namespace

// What SDL waits for on the display (the window's map and unmap, the window manager's answer
// to a move or a new size) is a wait the stop watch bounds: SDL reports each change the moment
// the call makes it, inside that wait. The window procedure's messages on the way (the
// activation that follows a show) are the program's own work, outside it.
TEST_F(WindowTest, ACallThatWaitsOnTheDisplayIsAWaitAndTheProceduresMessagesAreNot)
{
    StopSignalScope scope;
    // A bound every wait has reached at once: a wait under way is one past it.
    setStopCheck(&noStopCheck, 3600.0, 0.0);
    std::vector<unsigned> messagesInAWait;
    g_override = [&messagesInAWait](HWND, unsigned message, WPARAM, LPARAM, LRESULT&) {
        if (isStuckOnTheDisplay())
            messagesInAWait.push_back(message);
        return false;
    };
    const struct {
        const char* call;
        std::function<void()> make;
        Uint8 change;
    } rows[] = {
        {"showWindow", [this] { showWindow(hwnd, SW_SHOW); }, SDL_WINDOWEVENT_SHOWN},
        {"setWindowPos", [this] { setWindowPos(hwnd, nullptr, 10, 20, 300, 200, 0); }, SDL_WINDOWEVENT_SIZE_CHANGED},
        {"moveWindow", [this] { moveWindow(hwnd, 30, 40, 320, 240, true); }, SDL_WINDOWEVENT_SIZE_CHANGED},
        {"showWindow hiding", [this] { showWindow(hwnd, SW_HIDE); }, SDL_WINDOWEVENT_HIDDEN},
        {"setWindowPos showing",
         [this] { setWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); },
         SDL_WINDOWEVENT_SHOWN},
    };
    WindowChangesSeen seen;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        seen.clear();
        row.make();
        EXPECT_TRUE(seen.saw(row.change)) << "SDL reported no change";
        for (const WindowChangesSeen::Change& change : seen.changes())
            EXPECT_TRUE(change.inAWait) << "SDL's change " << int(change.event) << " outside a wait on the display";
    }
    EXPECT_EQ(only({WM_ACTIVATE}).size(), 1u) << "the first show activates the window";
    EXPECT_EQ(messagesInAWait, std::vector<unsigned>{}) << "a message of the procedure inside a wait on the display";
    EXPECT_FALSE(isStuckOnTheDisplay()) << "a wait outlived its call";
}

// What an end gives back of the desktop, as its line in the debug output says it.
class DesktopGivenBackTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // An earlier case's windows are no business of this one's.
        givenBack();
    }

    void TearDown() override
    {
        setFullScreenSwitchForTest(nullptr);
        setWindowDestroyForTest(nullptr);
        WindowTest::TearDown();
        givenBack();
    }

    // The line giveBackTheDesktop writes, or "" when it had nothing to give back.
    static std::string givenBack()
    {
        std::string said;
        const DebugSink before = setDebugSink([&](const char* text, TextKind) { said += text; });
        giveBackTheDesktop();
        setDebugSink(before);
        return said;
    }

    // What an X display adds to the line: the desktop's keeper found it at its own mode again.
    // The offscreen driver has no display mode to give back.
    static std::string displayAgain()
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_DisplayMode desktop{};
        if (!driver || std::string(driver) != "x11" || SDL_GetDesktopDisplayMode(0, &desktop) != 0)
            return "";
        return ", the display at its " + std::to_string(desktop.w) + " x " + std::to_string(desktop.h) + " again";
    }

    // The switch a test makes: what was noted when it was called, and whether it refuses.
    static inline std::size_t notedAtTheSwitch = 0;
    static inline bool refuse = false;
    static int countingSwitch(void*, unsigned)
    {
        notedAtTheSwitch = fullScreenWindowsNoted();
        return refuse ? -1 : 0;
    }

    // The library's destroy, held while an end on another thread gives the desktop back (as
    // when the display does not answer the destroy): what was noted then, and what that end said.
    static inline std::size_t notedInTheDestroy = 0;
    static inline std::string saidInTheDestroy;
    static void destroyWhileAnotherThreadEnds(void* window)
    {
        notedInTheDestroy = fullScreenWindowsNoted();
        std::thread([] { saidInTheDestroy = givenBack(); }).join();
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    }
};

TEST_F(DesktopGivenBackTest, ASwitchIsNotedBeforeItIsMadeAndKeepsTheNoteItHadWhenItFails)
{
    shownAndQuiet();
    setFullScreenSwitchForTest(&countingSwitch);
    struct Step {
        FullScreenMode to;
        bool refused;
        std::size_t notedDuring; // when the switch is made
        std::size_t notedAfter;
    };
    const Step steps[] = {
        {FullScreenMode::Desktop, true, 1, 0},   // a window that stays a window
        {FullScreenMode::Exclusive, false, 1, 1},
        {FullScreenMode::Windowed, true, 0, 1},  // still in full screen
        {FullScreenMode::Windowed, false, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.to) * 10 + (step.refused ? 1 : 0));
        const FullScreenMode before = getFullScreen(hwnd);
        refuse = step.refused;
        notedAtTheSwitch = 99;
        EXPECT_EQ(setFullScreen(hwnd, step.to), !step.refused);
        EXPECT_EQ(notedAtTheSwitch, step.notedDuring);
        EXPECT_EQ(fullScreenWindowsNoted(), step.notedAfter);
        EXPECT_EQ(getFullScreen(hwnd), step.refused ? before : step.to);
    }
    EXPECT_EQ(givenBack(), "");
}

TEST_F(DesktopGivenBackTest, AWindowDestroyedInFullScreenIsNoLongerNotedAndTheLineSaysItClosed)
{
    shownAndQuiet();
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Desktop));
    ASSERT_EQ(fullScreenWindowsNoted(), 1u);
    ASSERT_TRUE(destroyWindow(hwnd));
    hwnd = nullptr;
    EXPECT_EQ(fullScreenWindowsNoted(), 0u);
    EXPECT_EQ(givenBack(), "Window - the desktop given back: 1 full-screen window closed, each leaving full screen as "
                           "it went" + displayAgain() + "\n");
    EXPECT_EQ(givenBack(), "") << "given back once";
}

// The library gives the display mode back inside its destroy: until that returns the window is
// still in full screen, and an end on another thread meanwhile says so, not that it closed.
TEST_F(DesktopGivenBackTest, AWindowCountsAsClosedOnlyOnceTheLibrarysDestroyReturned)
{
    shownAndQuiet();
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Desktop));
    setWindowDestroyForTest(&destroyWhileAnotherThreadEnds);
    notedInTheDestroy = 99;
    saidInTheDestroy.clear();
    {
        // The destroy has not waited past the display's bound (none is set without a check): the
        // other thread's end asks the keeper, and the note stays for the rest of the case.
        struct DisplayBound {
            DisplayBound() { platform::setStopCheck(+[] {}, 3600.0, 3600.0); }
            ~DisplayBound() { platform::setStopCheck(nullptr); }
        } bound;
        ASSERT_TRUE(destroyWindow(hwnd));
    }
    hwnd = nullptr;
    EXPECT_EQ(notedInTheDestroy, 1u);
    EXPECT_EQ(saidInTheDestroy, "Window - the desktop given back from another thread: 1 full-screen window left to "
                                "the process's end" + displayAgain() + "\n");
    EXPECT_EQ(fullScreenWindowsNoted(), 0u);
    EXPECT_EQ(givenBack(), "Window - the desktop given back: 1 full-screen window closed, each leaving full screen as "
                           "it went" + displayAgain() + "\n");
}

TEST_F(DesktopGivenBackTest, AWindowStillInFullScreenIsTakenOutOfItAndTheCursorShown)
{
    shownAndQuiet();
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Desktop));
    showCursor(false);
    EXPECT_EQ(givenBack(), "Window - the desktop given back: 1 of 1 full-screen window back in a window, the cursor "
                           "shown" + displayAgain() + "\n");
    EXPECT_FALSE(SDL_GetWindowFlags(sdlWindowOf(hwnd)) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_TRUE(isCursorShown());
    showCursor(true);
    EXPECT_EQ(fullScreenWindowsNoted(), 0u);
}

// Off the window system's thread no call of its library is made: the windows stay as they are
// for the process's end, which follows.
TEST_F(DesktopGivenBackTest, AnotherThreadMakesNoCallOfTheWindowSystemLibrary)
{
    shownAndQuiet();
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Desktop));
    std::string said;
    std::thread([&] { said = givenBack(); }).join();
    EXPECT_EQ(said, "Window - the desktop given back from another thread: 1 full-screen window left to the "
                    "process's end" + displayAgain() + "\n");
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindowOf(hwnd)) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    // On X its keeper keeps the note: the main thread may yet be inside a switch of its own.
    EXPECT_EQ(platform::desktopkeeper::running(), !displayAgain().empty());
    ASSERT_TRUE(setFullScreen(hwnd, FullScreenMode::Windowed));
}
