// Windows of our own over SDL windows, with the calls a window procedure program expects.
//
// Sections: the registry of live windows and the cursor; windowing (adoption, lookup, video
// start, foreground and focus); classes and creation; show, paint and text; rectangles and
// placement; window longs and focus; full screen; the cursor; messages and the default
// procedure; user data and SDL lookups; the call-procedure hook.

#include "platform/win/Window.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/DisplayWait.h"
#include "platform/os/GlDriver.h"
#include "platform/os/StopSignals.h"
#include "platform/os/VideoStart.h"
#include "platform/win/DesktopKeeper.h"
#include "platform/win/DialogView.h"
#include "platform/win/DisplayLoss.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RandrRefusals.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WindowHandle.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace platform {

const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

namespace {

struct WindowClass {
    WNDPROC proc = nullptr;
    unsigned style = 0;
};

struct Registry {
    std::map<std::string, WindowClass> classes;
    std::unordered_map<WindowHandle*, std::unique_ptr<WindowHandle>> windows;
    std::vector<HWND> order;
    HWND foreground = nullptr;
    HWND focus = nullptr;
    CallProcHook hook;
    bool videoUp = false;
    // The cursor: a display count like its model, and the one set (null hides it).
    int cursorCount = 0;
    HCURSOR cursor = nullptr;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// What the program changed outside its own windows, for giveBackTheDesktop: the SDL windows
// in full screen (an exclusive one holds a display mode of its own; each is noted before the
// switch, so that a stop in the middle of it still gives the display back), those that closed
// while in full screen (SDL gave the mode back as they went) and a hidden cursor. A lock of its
// own, as the end at a stop may read them from another thread; never destroyed, as the last
// giving back comes at exit.
struct DesktopChanges {
    std::mutex mutex;
    std::vector<SDL_Window*> fullScreen;
    int closedInFullScreen = 0;
    bool cursorHidden = false;
};

DesktopChanges& desktopChanges()
{
    static DesktopChanges& d = *new DesktopChanges;
    return d;
}

// Notes the window in full screen or not; true when it was noted before.
bool noteFullScreen(SDL_Window* window, bool full)
{
    DesktopChanges& d = desktopChanges();
    std::lock_guard<std::mutex> lock(d.mutex);
    const auto was = std::find(d.fullScreen.begin(), d.fullScreen.end(), window);
    const bool wasFull = was != d.fullScreen.end();
    if (wasFull)
        d.fullScreen.erase(was);
    if (full)
        d.fullScreen.push_back(window);
    return wasFull;
}

// A window that went is never left noted (its SDL window may be another's next); one that was
// in full screen is counted as closed there, in the same hold of the lock, so that an end on
// another thread sees it as one or the other. Called once the library's destroy has returned:
// that is where the library gives the desktop's display mode back, and an end on another
// thread while it waits there sees the window still in full screen.
void forgetClosedWindow(SDL_Window* window)
{
    DesktopChanges& d = desktopChanges();
    std::lock_guard<std::mutex> lock(d.mutex);
    const auto was = std::find(d.fullScreen.begin(), d.fullScreen.end(), window);
    if (was == d.fullScreen.end())
        return;
    d.fullScreen.erase(was);
    ++d.closedInFullScreen;
}

// The library's destroy: SDL's, or a test's.
void sdlWindowDestroy(void* window)
{
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}
WindowDestroy windowDestroy = &sdlWindowDestroy;

// Out of full screen with no window left in it: the keeper checks the desktop and, where it is
// back, forgets its note, so that the next switch notes the user's desktop afresh.
void desktopBackInAWindow();

// The switch's call: SDL's, or a test's.
int sdlFullScreenSwitch(void* window, unsigned flags)
{
    return SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window), flags);
}
FullScreenSwitch fullScreenSwitch = &sdlFullScreenSwitch;

// The thread SDL's video was started on, the only one that may make its calls; read by an end
// on any thread.
pthread_t videoThread{};
std::atomic<bool> videoThreadKnown{false};

// A cursor handle needs only to be told apart from none.
CursorHandle* arrowCursor()
{
    static char arrow;
    return reinterpret_cast<CursorHandle*>(&arrow);
}

void applyCursor()
{
    Registry& r = registry();
    if (!r.videoUp)
        return;
    const bool shown = r.cursorCount >= 0 && r.cursor;
    {
        DesktopChanges& d = desktopChanges();
        std::lock_guard<std::mutex> lock(d.mutex);
        d.cursorHidden = !shown;
    }
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

LRESULT callProc(HWND hwnd, WNDPROC proc, unsigned message, WPARAM wParam, LPARAM lParam)
{
    // Copy the hook: a procedure may replace it, or destroy the window, while it runs.
    CallProcHook hook = registry().hook;
    if (hook)
        hook(hwnd, message, wParam, lParam);
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

} // namespace

namespace windowing {


HWND adopt(std::unique_ptr<WindowHandle> handle)
{
    Registry& r = registry();
    HWND hwnd = handle.get();
    r.windows[handle.get()] = std::move(handle);
    r.order.push_back(hwnd);
    return hwnd;
}

WindowHandle* lookup(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Registry& r = registry();
    auto it = r.windows.find(hwnd);
    return it == r.windows.end() ? nullptr : it->second.get();
}

bool initVideo()
{
    Registry& r = registry();
    if (r.videoUp)
        return true;
    // A drag must not report positions outside the window (there is no capture here), and
    // closing the last window is not the end of the program: its window procedure decides.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!startVideo()) {
        std::string line = std::string("Window - SDL video unavailable: ") + SDL_GetError();
        outputDebugString(line.c_str());
        outputDebugString("\n");
        return false;
    }
    r.videoUp = true;
    const char* const driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        randrrefusals::install(std::getenv("DISPLAY"));
        displayloss::install(std::getenv("DISPLAY"));
    }
    videoThread = ::pthread_self();
    videoThreadKnown.store(true);
    r.cursor = arrowCursor();
    // Closing video at exit hands the GL driver's display back, which it keeps otherwise.
    std::atexit([] {
        giveBackTheDesktop();
        Registry& reg = registry();
        std::vector<HWND> windows = reg.order;
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            destroyWindow(*it);
        setMessagePump(nullptr);
        reg.videoUp = false;
        const DisplayWait onTheDisplay;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    });
    setMessagePump([](bool wait, int timeoutMs) { pumpEvents(wait, timeoutMs); });
    return true;
}

bool onTheVideoThread()
{
    if (videoThreadKnown.load())
        return ::pthread_equal(videoThread, ::pthread_self()) != 0;
    return ::gettid() == ::getpid();
}

HWND foregroundWindow()
{
    Registry& r = registry();
    return lookup(r.foreground) ? r.foreground : nullptr;
}

void setForegroundWindow(HWND hwnd) { registry().foreground = hwnd; }

HWND focusWindow()
{
    Registry& r = registry();
    return lookup(r.focus) ? r.focus : nullptr;
}

std::vector<HWND> liveWindows() { return registry().order; }

} // namespace windowing

using windowing::lookup;

bool registerClass(const char* className, WNDPROC proc, unsigned classStyle)
{
    if (!className || !*className || !proc)
        return false;
    Registry& r = registry();
    auto it = r.classes.find(className);
    if (it != r.classes.end())
        return it->second.proc == proc;
    r.classes[className] = WindowClass{proc, classStyle};
    return true;
}

bool unregisterClass(const char* className)
{
    return className && registry().classes.erase(className) > 0;
}

namespace {

std::string& lastRefusal()
{
    static std::string text;
    return text;
}

} // namespace

std::string windowRefusal()
{
    return lastRefusal();
}

HWND createWindowEx(unsigned exStyle, const char* className, const char* title, unsigned style, int x, int y,
                    int width, int height, HWND parent, void* instance)
{
    (void)parent;
    (void)instance;
    lastRefusal().clear();
    Registry& r = registry();
    auto cls = r.classes.find(className ? className : "");
    if (cls == r.classes.end()) {
        lastRefusal() = std::string("no window class ") + (className ? className : "");
        return nullptr;
    }
    if (!windowing::initVideo()) {
        lastRefusal() = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }

    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if (exStyle & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    const int sx = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int sy = y == CW_USEDEFAULT || x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    const int w = width == CW_USEDEFAULT ? 640 : std::max(width, 1);
    const int h = width == CW_USEDEFAULT || height == CW_USEDEFAULT ? 480 : std::max(height, 1);

    SDL_Window* window = nullptr;
    {
        const DisplayWait onTheDisplay;
        window = SDL_CreateWindow(title ? title : "", sx, sy, w, h, flags | SDL_WINDOW_OPENGL);
        if (!window) {
            // Without GL the window still takes messages; the graphics layer reports its own failure.
            std::string line = std::string("Window - no GL window: ") + SDL_GetError();
            outputDebugString(line.c_str());
            outputDebugString("\n");
            window = SDL_CreateWindow(title ? title : "", sx, sy, w, h, flags);
        }
    }
    if (!window) {
        lastRefusal() = SDL_GetError();
        return nullptr;
    }
    keepGlDriverLoaded();

    auto handle = std::make_unique<WindowHandle>();
    handle->kind = WindowHandle::Kind::TopLevel;
    handle->proc = cls->second.proc;
    handle->className = cls->first;
    handle->text = title ? title : "";
    handle->style = style & ~WS_VISIBLE;
    handle->exStyle = exStyle;
    handle->sdl = window;
    handle->sdlId = SDL_GetWindowID(window);
    SDL_GetWindowSize(window, &handle->clientWidth, &handle->clientHeight);
    handle->reportedWidth = handle->clientWidth;
    handle->reportedHeight = handle->clientHeight;
    const int cw = handle->clientWidth;
    const int ch = handle->clientHeight;
    HWND hwnd = windowing::adopt(std::move(handle));

    sendMessage(hwnd, WM_CREATE, 0, 0);
    sendMessage(hwnd, WM_SIZE, SIZE_RESTORED, makeLParam(cw, ch));
    if (style & WS_VISIBLE)
        showWindow(hwnd, SW_SHOW);
    return hwnd;
}

bool destroyWindow(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return false;
    if (w->destroying)
        return true;
    w->destroying = true;
    sendMessage(hwnd, WM_DESTROY, 0, 0);

    // The procedure may not destroy it twice, but the handle is still ours: look it up anew.
    w = lookup(hwnd);
    if (!w)
        return true;
    std::vector<HWND> children = w->controls;
    for (HWND child : children)
        destroyWindow(child);
    w = lookup(hwnd);
    {
        const DisplayWait onTheDisplay;
        if (w->view)
            w->view.reset();
        else if (w->sdl)
            windowDestroy(w->sdl);
    }
    if (w->sdl)
        forgetClosedWindow(w->sdl);
    w->sdl = nullptr;

    removeMessages(hwnd);
    Registry& r = registry();
    if (r.foreground == hwnd)
        r.foreground = nullptr;
    if (r.focus == hwnd)
        r.focus = nullptr;
    r.order.erase(std::remove(r.order.begin(), r.order.end(), hwnd), r.order.end());
    r.windows.erase(hwnd);
    return true;
}

bool isWindow(HWND hwnd) { return lookup(hwnd) != nullptr; }

bool adjustWindowRect(RECT& rect, unsigned style, bool menu)
{
    (void)rect;
    (void)style;
    (void)menu;
    return true;
}

bool showWindow(HWND hwnd, int command)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return false;
    const bool wasVisible = w->visible;
    if (w->kind == WindowHandle::Kind::Control) {
        w->visible = command != SW_HIDE;
        windowing::controlShown(w, w->visible);
        return wasVisible;
    }
    switch (command) {
    case SW_HIDE:
        if (w->sdl)
            SDL_HideWindow(w->sdl);
        w->visible = false;
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            SDL_MinimizeWindow(w->sdl);
        }
        w->visible = true;
        return wasVisible;
    case SW_MAXIMIZE:
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            SDL_MaximizeWindow(w->sdl);
        }
        break;
    case SW_RESTORE:
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            SDL_RestoreWindow(w->sdl);
        }
        break;
    default:
        if (w->sdl)
            SDL_ShowWindow(w->sdl);
        break;
    }
    w->visible = true;
    w->needsPaint = true;
    // A top-level window that is shown becomes the active one.
    if (windowing::foregroundWindow() != hwnd) {
        windowing::setForegroundWindow(hwnd);
        sendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return wasVisible;
}

bool isWindowVisible(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    return w && w->visible;
}

bool updateWindow(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return false;
    if (w->visible && w->needsPaint)
        sendMessage(hwnd, WM_PAINT, 0, 0);
    return true;
}

bool validateRect(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return false;
    w->needsPaint = false;
    return true;
}

bool invalidateRect(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return false;
    w->needsPaint = true;
    return true;
}

bool setWindowText(HWND hwnd, const char* text)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return false;
    w->text = text ? text : "";
    if (w->sdl)
        SDL_SetWindowTitle(w->sdl, w->text.c_str());
    if (w->kind == WindowHandle::Kind::Control)
        sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w->text.c_str()));
    return true;
}

const char* getWindowText(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    return w ? w->text.c_str() : "";
}

bool getClientRect(HWND hwnd, RECT& rect)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return false;
    int width = w->clientWidth;
    int height = w->clientHeight;
    if (w->sdl)
        SDL_GetWindowSize(w->sdl, &width, &height);
    rect = RECT{0, 0, width, height};
    return true;
}

bool getWindowRect(HWND hwnd, RECT& rect)
{
    WindowHandle* w = lookup(hwnd);
    if (!w || !w->sdl)
        return false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    SDL_GetWindowSize(w->sdl, &width, &height);
    rect = RECT{x, y, x + width, y + height};
    return true;
}

bool setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, unsigned flags)
{
    WindowHandle* w = lookup(hwnd);
    if (!w || !w->sdl)
        return false;
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        const bool top = insertAfter == HWND_TOPMOST;
        w->exStyle = top ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~WS_EX_TOPMOST);
        SDL_SetWindowAlwaysOnTop(w->sdl, top ? SDL_TRUE : SDL_FALSE);
    }
    if (!(flags & SWP_NOMOVE))
        SDL_SetWindowPosition(w->sdl, x, y);
    if (!(flags & SWP_NOSIZE))
        SDL_SetWindowSize(w->sdl, std::max(width, 1), std::max(height, 1));
    if (flags & SWP_SHOWWINDOW)
        showWindow(hwnd, SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        showWindow(hwnd, SW_HIDE);
    return true;
}

bool moveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint)
{
    if (!setWindowPos(hwnd, nullptr, x, y, width, height, 0))
        return false;
    if (repaint)
        invalidateRect(hwnd);
    return true;
}

long getWindowLong(HWND hwnd, int index)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return 0;
    if (index == GWL_STYLE)
        return static_cast<long>(w->style | (w->visible ? WS_VISIBLE : 0u));
    if (index == GWL_EXSTYLE)
        return static_cast<long>(w->exStyle);
    return 0;
}

long setWindowLong(HWND hwnd, int index, long value)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return 0;
    const long previous = getWindowLong(hwnd, index);
    const unsigned v = static_cast<unsigned>(value);
    if (index == GWL_STYLE) {
        w->style = v & ~WS_VISIBLE;
        if (w->sdl) {
            const bool borderless = (v & WS_POPUP) && (v & WS_CAPTION) != WS_CAPTION;
            SDL_SetWindowBordered(w->sdl, borderless ? SDL_FALSE : SDL_TRUE);
            SDL_SetWindowResizable(w->sdl, (v & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
        }
        if ((v & WS_VISIBLE) && !w->visible)
            showWindow(hwnd, SW_SHOW);
    } else if (index == GWL_EXSTYLE) {
        w->exStyle = v;
        if (w->sdl)
            SDL_SetWindowAlwaysOnTop(w->sdl, (v & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    }
    return previous;
}

HWND setFocus(HWND hwnd)
{
    Registry& r = registry();
    HWND previous = windowing::focusWindow();
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return previous;
    r.focus = hwnd;
    if (w->sdl && w->visible)
        SDL_RaiseWindow(w->sdl);
    sendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND getFocus() { return windowing::focusWindow(); }

bool setFullScreen(HWND hwnd, FullScreenMode mode, int width, int height, int refreshRate)
{
    WindowHandle* w = lookup(hwnd);
    if (!w || !w->sdl)
        return false;
    if (w->fullScreen == FullScreenMode::Windowed && mode != FullScreenMode::Windowed) {
        SDL_GetWindowPosition(w->sdl, &w->savedX, &w->savedY);
        SDL_GetWindowSize(w->sdl, &w->savedWidth, &w->savedHeight);
    }
    // Noted before SDL switches: a stop that comes while it does still gives the display back.
    // On X the desktop's own set-up is first noted by its keeper, a process that outlives this
    // one, so that the display comes back however the run ends (a kill, a crash too).
    const bool full = mode != FullScreenMode::Windowed;
    const char* const driver = SDL_GetCurrentVideoDriver();
    if (full && driver && std::strcmp(driver, "x11") == 0) {
        const char* const display = std::getenv("DISPLAY");
        // Where the window shows before it switches: the output the keeper sets back at the
        // end, and no other, so that a monitor the user changes meanwhile stays as the user has it.
        desktopplan::Area programAt;
        SDL_Rect bounds{};
        const int index = SDL_GetWindowDisplayIndex(w->sdl);
        if (index >= 0 && SDL_GetDisplayBounds(index, &bounds) == 0)
            programAt = {bounds.x, bounds.y, bounds.w, bounds.h};
        desktopkeeper::start(display ? display : "", programAt);
    }
    const bool wasNoted = noteFullScreen(w->sdl, full);
    int result = 0;
    {
        const DisplayWait onTheDisplay;
        switch (mode) {
        case FullScreenMode::Desktop:
            result = fullScreenSwitch(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        case FullScreenMode::Exclusive: {
            int display = SDL_GetWindowDisplayIndex(w->sdl);
            SDL_DisplayMode wanted{};
            wanted.w = width;
            wanted.h = height;
            wanted.refresh_rate = refreshRate;
            SDL_DisplayMode closest{};
            if (width > 0 && height > 0 && SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest))
                SDL_SetWindowDisplayMode(w->sdl, &closest);
            else
                SDL_SetWindowDisplayMode(w->sdl, nullptr);
            result = fullScreenSwitch(w->sdl, SDL_WINDOW_FULLSCREEN);
            break;
        }
        case FullScreenMode::Windowed:
            result = fullScreenSwitch(w->sdl, 0);
            if (width > 0 && height > 0)
                SDL_SetWindowSize(w->sdl, width, height);
            else if (w->savedWidth > 0)
                SDL_SetWindowSize(w->sdl, w->savedWidth, w->savedHeight);
            if (w->fullScreen != FullScreenMode::Windowed)
                SDL_SetWindowPosition(w->sdl, w->savedX, w->savedY);
            SDL_SetWindowAlwaysOnTop(w->sdl, (w->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
            break;
        }
    }
    if (result != 0) {
        // The window stays as it was, and so does the note; a keeper started for a switch that
        // was never made has nothing to keep.
        noteFullScreen(w->sdl, wasNoted);
        std::string line = std::string("Window - full screen switch failed: ") + SDL_GetError();
        outputDebugString(line.c_str());
        outputDebugString("\n");
        desktopBackInAWindow();
        return false;
    }
    w->fullScreen = mode;
    if (!full)
        desktopBackInAWindow();
    return true;
}

std::size_t fullScreenWindowsNoted()
{
    DesktopChanges& d = desktopChanges();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.fullScreen.size();
}

void setFullScreenSwitchForTest(FullScreenSwitch fullScreenSwitchForTest)
{
    fullScreenSwitch = fullScreenSwitchForTest ? fullScreenSwitchForTest : &sdlFullScreenSwitch;
}

void setWindowDestroyForTest(WindowDestroy windowDestroyForTest)
{
    windowDestroy = windowDestroyForTest ? windowDestroyForTest : &sdlWindowDestroy;
}

namespace {

std::string unansweredWords()
{
    return "the display left to its keeper (it did not answer within " +
           std::to_string(desktopkeeper::kAnswerLimit.count()) + " s)";
}

// The display did not answer the main thread within the bound at the run's end: the keeper,
// which would wait on it as long, is asked nothing and checks once more after the process.
std::string keeperLeftUnasked()
{
    if (!desktopkeeper::running())
        return "";
    desktopkeeper::leave();
    return unansweredWords();
}

// What the keeper found of the display and did, for the line. Where the display is back, the
// note is forgotten (on the window system's thread: another thread's end may come while the main
// thread is inside a switch of its own, and the keeper keeps its note to the process's end).
// Where it is not: in the run (out of full screen) the keeper is let go, to set the display back
// as soon as it can and end; at the run's end it is left to check once more after the process.
std::string keeperWords(bool forgetWhenBack, bool runGoesOn = false)
{
    const desktopkeeper::Answer answer = desktopkeeper::check();
    switch (answer.kind) {
    case desktopkeeper::Answer::NoKeeper:
        return "";
    case desktopkeeper::Answer::Gone:
        return "the display not checked: its keeper had ended";
    case desktopkeeper::Answer::NoAnswer:
        // Not asked again: a display that does not answer would hold every later ask as long.
        if (runGoesOn)
            desktopkeeper::letGo();
        else
            desktopkeeper::leave();
        return unansweredWords();
    case desktopkeeper::Answer::Answered:
        break;
    }
    if (!forgetWhenBack)
        return answer.words;
    if (answer.back)
        desktopkeeper::forget();
    else if (runGoesOn)
        desktopkeeper::letGo();
    else
        desktopkeeper::leave();
    return answer.words;
}

void desktopBackInAWindow()
{
    if (fullScreenWindowsNoted() > 0 || !desktopkeeper::running())
        return;
    {
        const DisplayWait onTheDisplay;
        SDL_PumpEvents();
    }
    const std::string words = keeperWords(true, true);
    if (!words.empty())
        outputDebugString(("Window - out of full screen: " + words + "\n").c_str());
}

void joinWords(std::string& line, const std::string& words)
{
    if (words.empty())
        return;
    line += line.empty() ? "" : ", ";
    line += words;
}

std::string windowsWord(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " full-screen window" : " full-screen windows");
}

} // namespace

void giveBackTheDesktop()
{
    DesktopChanges& d = desktopChanges();
    const bool onVideoThread = videoThreadKnown.load() && ::pthread_equal(videoThread, ::pthread_self());
    const char* const gone = displayloss::lostDisplay();
    // What to give back, taken under the lock; the window system's calls are made without it, so
    // that an end on another thread never waits on a display that does not answer this one.
    std::vector<SDL_Window*> fullScreen;
    bool cursorHidden = false;
    int closed = 0;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        if (d.fullScreen.empty() && !d.cursorHidden && d.closedInFullScreen == 0 && !desktopkeeper::running())
            return;
        fullScreen = d.fullScreen;
        cursorHidden = d.cursorHidden;
        closed = d.closedInFullScreen;
        d.closedInFullScreen = 0;
        // Another thread's end leaves the note to the process's end, as the main thread may yet
        // be inside a switch of its own.
        if (onVideoThread || gone) {
            d.fullScreen.clear();
            d.cursorHidden = false;
        }
    }
    std::string line;
    if (closed > 0)
        joinWords(line, windowsWord(static_cast<std::size_t>(closed)) + " closed, each leaving full screen as it went");
    if (gone) {
        // The connection is dead: no call of the window system's library, no question to the
        // keeper about a display it may not reach either. The windows and the cursor went with
        // the connection; the display's mode is the keeper's, after the process's end.
        std::string with;
        if (!fullScreen.empty())
            joinWords(with, windowsWord(fullScreen.size()));
        if (cursorHidden)
            with += with.empty() ? "the hidden cursor" : " and the hidden cursor";
        if (!with.empty())
            joinWords(line, with + " went with it");
        if (desktopkeeper::running()) {
            desktopkeeper::leave();
            joinWords(line, "the display left to its keeper");
        }
        line = "Window - the desktop not given back, the connection to the display " + std::string(gone) +
               " broke" + (line.empty() ? "" : ": " + line);
        outputDebugString((line + "\n").c_str());
        return;
    }
    if (onVideoThread) {
        {
            const DisplayWait onTheDisplay;
            // Out of full screen, SDL sets the desktop's own display mode again.
            int left = 0;
            for (SDL_Window* window : fullScreen)
                left += SDL_SetWindowFullscreen(window, 0) == 0 ? 1 : 0;
            if (!fullScreen.empty())
                joinWords(line, std::to_string(left) + " of " + windowsWord(fullScreen.size()) + " back in a window");
            if (cursorHidden) {
                SDL_ShowCursor(SDL_ENABLE);
                joinWords(line, "the cursor shown");
            }
            // The library's last requests (an ungrab after its mode switch among them) reach the
            // server before the keeper asks it anything.
            if (desktopkeeper::running())
                SDL_PumpEvents();
        }
        joinWords(line, keeperWords(true));
    } else {
        // Another thread (the stop watch, while the main thread may be inside the driver or the
        // X connection): no SDL call. The display's mode is the one change that outlasts the
        // process; the cursor and the windows go with it. The keeper keeps its note to the
        // process's end, as the main thread may yet be inside a switch of its own. A display
        // that has not answered the main thread within the bound is not asked again.
        if (!fullScreen.empty())
            joinWords(line, windowsWord(fullScreen.size()) + " left to the process's end");
        joinWords(line, isStuckOnTheDisplay() ? keeperLeftUnasked() : keeperWords(false));
    }
    if (line.empty())
        return;
    line = "Window - the desktop given back" + std::string(onVideoThread ? "" : " from another thread") + ": " + line;
    outputDebugString(line.c_str());
    outputDebugString("\n");
}

FullScreenMode getFullScreen(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    return w ? w->fullScreen : FullScreenMode::Windowed;
}

HCURSOR loadArrowCursor() { return arrowCursor(); }

HCURSOR setCursor(HCURSOR cursor)
{
    Registry& r = registry();
    HCURSOR previous = r.cursor;
    r.cursor = cursor;
    applyCursor();
    return previous;
}

int showCursor(bool show)
{
    Registry& r = registry();
    r.cursorCount += show ? 1 : -1;
    applyCursor();
    return r.cursorCount;
}

bool isCursorShown()
{
    Registry& r = registry();
    if (r.videoUp)
        return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    return r.cursorCount >= 0 && r.cursor;
}

LRESULT sendMessage(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return 0;
    return callProc(hwnd, w->proc, message, wParam, lParam);
}

LRESULT dispatchMessage(const MSG& msg)
{
    WindowHandle* w = lookup(msg.hwnd);
    if (!w)
        return 0;
    if (msg.message == WM_PAINT)
        w->paintQueued = false;
    return callProc(msg.hwnd, w->proc, msg.message, msg.wParam, msg.lParam);
}

bool translateMessage(const MSG& msg)
{
    return msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
           msg.message == WM_SYSKEYUP;
}

bool getMessage(MSG& msg)
{
    for (;;) {
        if (peekMessage(msg, PM_REMOVE))
            return msg.message != WM_QUIT;
        waitMessage(-1);
    }
}

LRESULT defWindowProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_CLOSE:
        // A dialog treats closing as its cancel button.
        if (w->kind == WindowHandle::Kind::Dialog)
            sendMessage(hwnd, WM_COMMAND, makeWParam(IDCANCEL, 0), 0);
        else
            destroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0u) {
        case SC_CLOSE:
            sendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            showWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            showWindow(hwnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            showWindow(hwnd, SW_RESTORE);
            break;
        case SC_SIZE:
        case SC_MOVE:
            // The window manager runs the interactive move; what is left of the modal loop
            // is its start and its end.
            sendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
            if (lookup(hwnd))
                sendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            sendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_PAINT: {
        std::vector<DialogView::Action> actions;
        if (w->view)
            actions = w->view->render();
        validateRect(hwnd);
        DialogView::apply(hwnd, actions);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        setCursor(arrowCursor());
        return 1;
    default:
        return 0;
    }
}

void* getWindowUserData(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    return w ? w->userData : nullptr;
}

void setWindowUserData(HWND hwnd, void* data)
{
    if (WindowHandle* w = lookup(hwnd))
        w->userData = data;
}

SDL_Window* sdlWindowOf(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    return w ? w->sdl : nullptr;
}

HWND windowFromSdl(SDL_Window* window)
{
    return window ? windowFromSdlId(SDL_GetWindowID(window)) : nullptr;
}

HWND windowFromSdlId(unsigned sdlWindowId)
{
    if (sdlWindowId == 0)
        return nullptr;
    for (HWND hwnd : registry().order) {
        WindowHandle* w = lookup(hwnd);
        if (w && w->sdl && w->sdlId == sdlWindowId)
            return hwnd;
    }
    return nullptr;
}

CallProcHook setCallProcHook(CallProcHook hook)
{
    Registry& r = registry();
    CallProcHook previous = std::move(r.hook);
    r.hook = std::move(hook);
    return previous;
}

} // namespace platform
