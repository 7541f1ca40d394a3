// Windows of our own over SDL windows, with the calls a window procedure program expects.
// Their messages and the default procedure are WindowMessages.cpp; their switch to full screen
// WindowFullScreen.cpp; what the windows change outside themselves, and its giving back,
// DesktopGiveBack.cpp.
//
// Sections: the registry of live windows and the cursor; windowing (adoption, lookup, video
// start, foreground and focus); classes and creation; show, paint and text; rectangles and
// placement; window longs and focus; the cursor; user data and SDL lookups.

#include "platform/win/Window.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/DisplayWait.h"
#include "platform/os/GlDriver.h"
#include "platform/os/VideoStart.h"
#include "platform/win/DesktopGiveBack.h"
#include "platform/win/DisplayLoss.h"
#include "platform/win/RandrRefusals.h"
#include "platform/win/VideoThread.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WindowHandle.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace platform {

// The two markers are the integers -1 and -2 cast to handles. No WindowHandle lives at either
// address, so setWindowPos can tell them from real windows by comparing values alone.
const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

namespace {

// A registered class. createWindowEx copies its procedure into each new window. Its class style is
// stored here but nothing in this file reads it.
struct WindowClass {
    WNDPROC proc = nullptr;
    unsigned style = 0;
};

// All window state of the process, shared by every function here. windows owns the handles, keyed
// by each handle's own address, which is also its HWND. order keeps creation order, since the
// unordered map has none. setForegroundWindow accepts any value, so foreground may hold a handle
// that is not live; the getters therefore check it through lookup.
struct Registry {
    std::map<std::string, WindowClass> classes;
    std::unordered_map<WindowHandle*, std::unique_ptr<WindowHandle>> windows;
    std::vector<HWND> order;
    HWND foreground = nullptr;
    HWND focus = nullptr;
    bool videoUp = false;
    // The cursor: a display count like its model, and the one set (null hides it).
    int cursorCount = 0;
    HCURSOR cursor = nullptr;
};

// A function-local static, built on first use. initVideo calls this before it registers its atexit
// handler, so that handler runs before this object is destroyed.
Registry& registry()
{
    static Registry r;
    return r;
}

// The library's destroy: SDL's, or a test's.
void sdlWindowDestroy(void* window)
{
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}
// Replaced by setWindowDestroyForTest; destroyWindow always calls through this pointer.
WindowDestroy windowDestroy = &sdlWindowDestroy;

// A cursor handle needs only to be told apart from none.
CursorHandle* arrowCursor()
{
    // The address of a static char is unique and never null, which is all a cursor handle needs.
    static char arrow;
    return reinterpret_cast<CursorHandle*>(&arrow);
}

// Brings SDL's cursor into line with the count and the set cursor. Before video is up nothing is
// applied: initVideo sets the arrow but does not call this function.
void applyCursor()
{
    Registry& r = registry();
    if (!r.videoUp)
        return;
    // Shown only when the count is 0 or more and a cursor is set. Example: hide twice and show
    // once leaves the count at -1, so the cursor stays hidden.
    const bool shown = r.cursorCount >= 0 && r.cursor;
    desktopchanges::noteCursorHidden(!shown);
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace

namespace windowing {


HWND adopt(std::unique_ptr<WindowHandle> handle)
{
    Registry& r = registry();
    HWND hwnd = handle.get();
    // hwnd was read before this line because handle is null after the move; the key is taken
    // before the move happens.
    r.windows[handle.get()] = std::move(handle);
    r.order.push_back(hwnd);
    return hwnd;
}

// Null, foreign and destroyed handles all give null, because destroyWindow erases the entry. Every
// function below checks its handle here first.
WindowHandle* lookup(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Registry& r = registry();
    auto it = r.windows.find(hwnd);
    return it == r.windows.end() ? nullptr : it->second.get();
}

// Once videoUp is set, later calls return at once, so createWindowEx can call this for every
// window. On failure videoUp stays false, and the next call tries again.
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
    // Only under X11 are the two listeners installed. Both get the DISPLAY variable, which is null
    // if it is unset.
    if (driver && std::strcmp(driver, "x11") == 0) {
        randrrefusals::install(std::getenv("DISPLAY"));
        displayloss::install(std::getenv("DISPLAY"));
    }
    // Recorded once video is up. From then on onTheVideoThread compares against this thread
    // instead of the main thread.
    videothread::noteHere();
    r.cursor = arrowCursor();
    // Closing video at exit hands the GL driver's display back, which it keeps otherwise.
    std::atexit([] {
        // The desktop is given back first. The pump is then removed and videoUp cleared before
        // SDL's video quits, so no pumping or cursor change reaches the closed subsystem.
        giveBackTheDesktop();
        Registry& reg = registry();
        // The loop uses a copy because destroyWindow erases from order as it runs. Windows go
        // newest first.
        std::vector<HWND> windows = reg.order;
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            destroyWindow(*it);
        setMessagePump(nullptr);
        reg.videoUp = false;
        const DisplayWait onTheDisplay;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    });
    // Installed last, so the queue pumps SDL events only after a successful start.
    setMessagePump([](bool wait, int timeoutMs) { pumpEvents(wait, timeoutMs); });
    return true;
}

bool onTheVideoThread()
{
    if (videothread::known())
        return videothread::isHere();
    // Before video is known, the main thread is the one whose thread id equals the process id.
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

// Null or empty names and null procedures are refused. On a name clash the first class stays;
// nothing is overwritten.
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

// erase returns the number removed, so an unknown name gives false. Live windows of the class keep
// the procedure they copied at creation.
bool unregisterClass(const char* className)
{
    return className && registry().classes.erase(className) > 0;
}

namespace {

// Cleared at the start of each creation, and read by windowRefusal after createWindowEx returns.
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

// Parent and instance are ignored: every window made here is top-level.
HWND createWindowEx(unsigned exStyle, const char* className, const char* title, unsigned style, int x, int y,
                    int width, int height, HWND parent, void* instance)
{
    (void)parent;
    (void)instance;
    lastRefusal().clear();
    Registry& r = registry();
    // A null className is looked up as the empty string. registerClass never accepts an empty
    // name, so such a call always fails here.
    auto cls = r.classes.find(className ? className : "");
    if (cls == r.classes.end()) {
        lastRefusal() = std::string("no window class ") + (className ? className : "");
        return nullptr;
    }
    if (!windowing::initVideo()) {
        lastRefusal() = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }

    // Windows start hidden even with WS_VISIBLE, so WM_CREATE and WM_SIZE reach the procedure
    // before the window is first shown.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    // WS_CAPTION is two bits, and a popup counts as framed only when both are set.
    // WS_POPUP|WS_BORDER is therefore still borderless.
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if (exStyle & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // A default x makes y default too: x=CW_USEDEFAULT with y=100 leaves both undefined. Likewise
    // width=CW_USEDEFAULT with height=300 gives 640x480. Sizes below 1 become 1.
    const int sx = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int sy = y == CW_USEDEFAULT || x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    const int w = width == CW_USEDEFAULT ? 640 : std::max(width, 1);
    const int h = width == CW_USEDEFAULT || height == CW_USEDEFAULT ? 480 : std::max(height, 1);

    SDL_Window* window = nullptr;
    {
        const DisplayWait onTheDisplay;
        // The first try asks for OpenGL so a GL context can be made later. The second try asks for
        // the same window without it. One DisplayWait spans both tries.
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
    // WS_VISIBLE is never kept in style. Visibility lives in visible, and getWindowLong ORs the
    // bit back in.
    handle->style = style & ~WS_VISIBLE;
    handle->exStyle = exStyle;
    handle->sdl = window;
    handle->sdlId = SDL_GetWindowID(window);
    // The size SDL actually gave is read back, not the size asked for. The reported size starts
    // equal to it, matching the WM_SIZE sent below.
    SDL_GetWindowSize(window, &handle->clientWidth, &handle->clientHeight);
    handle->reportedWidth = handle->clientWidth;
    handle->reportedHeight = handle->clientHeight;
    // Copied before the handle moves into the registry, since handle is null after the move.
    const int cw = handle->clientWidth;
    const int ch = handle->clientHeight;
    HWND hwnd = windowing::adopt(std::move(handle));

    // Both messages are sent synchronously after adoption, so the procedure can already look up
    // its own handle, for example to set user data.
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
    // A procedure that destroys its own window from WM_DESTROY lands here and gets true, with no
    // second WM_DESTROY.
    if (w->destroying)
        return true;
    w->destroying = true;
    sendMessage(hwnd, WM_DESTROY, 0, 0);

    // The procedure may not destroy it twice, but the handle is still ours: look it up anew.
    w = lookup(hwnd);
    if (!w)
        return true;
    // The loop runs over a copy, so it does not depend on the parent's list staying unchanged
    // while the children go.
    std::vector<HWND> children = w->controls;
    for (HWND child : children)
        destroyWindow(child);
    w = lookup(hwnd);
    {
        const DisplayWait onTheDisplay;
        // A window with a view is released through the view, and the SDL destroy is not called
        // here. Otherwise the library's destroy, or a test's, runs.
        if (w->view)
            w->view.reset();
        else if (w->sdl)
            windowDestroy(w->sdl);
    }
    // sdl is still set after the destroy, so the desktop notes drop the closed window by its
    // pointer before it is cleared.
    if (w->sdl)
        desktopchanges::forgetClosedWindow(w->sdl);
    w->sdl = nullptr;

    // Pending messages are dropped first, so none is dispatched to the handle once it is freed.
    removeMessages(hwnd);
    Registry& r = registry();
    if (r.foreground == hwnd)
        r.foreground = nullptr;
    if (r.focus == hwnd)
        r.focus = nullptr;
    r.order.erase(std::remove(r.order.begin(), r.order.end(), hwnd), r.order.end());
    // Erasing frees the WindowHandle; w must not be used after this line.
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

// Returns whether the window was visible before the call, not success. It also returns false for a
// dead handle.
bool showWindow(HWND hwnd, int command)
{
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return false;
    const bool wasVisible = w->visible;
    // Controls have no SDL window. Only their flag and the dialog's model change, and they are
    // never activated.
    if (w->kind == WindowHandle::Kind::Control) {
        w->visible = command != SW_HIDE;
        windowing::controlShown(w, w->visible);
        return wasVisible;
    }
    if (w->sdl) {
        // SDL waits for the window's map (and unmap) on the display; the procedure's messages
        // after it are the program's own work.
        const DisplayWait onTheDisplay;
        switch (command) {
        case SW_HIDE:
            SDL_HideWindow(w->sdl);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            SDL_ShowWindow(w->sdl);
            SDL_MinimizeWindow(w->sdl);
            break;
        case SW_MAXIMIZE:
            SDL_ShowWindow(w->sdl);
            SDL_MaximizeWindow(w->sdl);
            break;
        case SW_RESTORE:
            SDL_ShowWindow(w->sdl);
            SDL_RestoreWindow(w->sdl);
            break;
        default:
            SDL_ShowWindow(w->sdl);
            break;
        }
    }
    // Hiding and minimizing neither mark the window for paint nor activate it. A minimized window
    // still counts as visible.
    if (command == SW_HIDE) {
        w->visible = false;
        return wasVisible;
    }
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
        w->visible = true;
        return wasVisible;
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
    // Hidden windows are not painted even when marked. needsPaint stays set here; in this file
    // only validateRect clears it.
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
    if (w->sdl) {
        const DisplayWait onTheDisplay;
        SDL_SetWindowTitle(w->sdl, w->text.c_str());
    }
    // Only controls get WM_SETTEXT. lParam points at the handle's own copy, valid until the next
    // text change. Top-level windows only change their title.
    if (w->kind == WindowHandle::Kind::Control)
        sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w->text.c_str()));
    return true;
}

// The pointer is into the handle's string and stays valid until the next setWindowText or the
// window's destruction. Dead handles give "" rather than null.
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
    // Controls report their stored size. Windows with an SDL window ask SDL, so a resize not yet
    // pumped is already seen.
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
    // Example: a window at (100,50) with size 640x480 gives {100,50,740,530}.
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
    {
        // SDL waits on the display for the window manager's answer to a move or a new size.
        const DisplayWait onTheDisplay;
        // Any other insertAfter, including null or a window, leaves the top-most state as it is.
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            const bool top = insertAfter == HWND_TOPMOST;
            w->exStyle = top ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~WS_EX_TOPMOST);
            SDL_SetWindowAlwaysOnTop(w->sdl, top ? SDL_TRUE : SDL_FALSE);
        }
        if (!(flags & SWP_NOMOVE))
            SDL_SetWindowPosition(w->sdl, x, y);
        // Sizes are clamped to 1, so a size of 0x0 makes a 1x1 window.
        if (!(flags & SWP_NOSIZE))
            SDL_SetWindowSize(w->sdl, std::max(width, 1), std::max(height, 1));
    }
    // If both flags are set, the window is shown and then hidden, so hiding wins.
    if (flags & SWP_SHOWWINDOW)
        showWindow(hwnd, SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        showWindow(hwnd, SW_HIDE);
    return true;
}

bool moveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint)
{
    // Flags 0 both moves and resizes. A window without an SDL window, such as a control, makes
    // this return false.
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
    // Any other index reads as 0.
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
    // Read before any change, so the return value is the old one, WS_VISIBLE included.
    const long previous = getWindowLong(hwnd, index);
    const unsigned v = static_cast<unsigned>(value);
    if (index == GWL_STYLE) {
        // A value without WS_VISIBLE does not hide a visible window. Only setting the bit shows a
        // hidden one.
        w->style = v & ~WS_VISIBLE;
        if (w->sdl) {
            // A new frame waits on the display for the window's map again.
            const DisplayWait onTheDisplay;
            // The same borderless rule as in createWindowEx.
            const bool borderless = (v & WS_POPUP) && (v & WS_CAPTION) != WS_CAPTION;
            SDL_SetWindowBordered(w->sdl, borderless ? SDL_FALSE : SDL_TRUE);
            SDL_SetWindowResizable(w->sdl, (v & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
        }
        if ((v & WS_VISIBLE) && !w->visible)
            showWindow(hwnd, SW_SHOW);
    } else if (index == GWL_EXSTYLE) {
        w->exStyle = v;
        if (w->sdl) {
            const DisplayWait onTheDisplay;
            SDL_SetWindowAlwaysOnTop(w->sdl, (v & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
        }
    }
    return previous;
}

// A dead handle leaves the focus unchanged and returns the current one. WM_SETFOCUS carries the
// previous focus, possibly null, as wParam. The window is raised only when it has an SDL window
// and is shown.
HWND setFocus(HWND hwnd)
{
    Registry& r = registry();
    HWND previous = windowing::focusWindow();
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return previous;
    r.focus = hwnd;
    if (w->sdl && w->visible) {
        const DisplayWait onTheDisplay;
        SDL_RaiseWindow(w->sdl);
    }
    sendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND getFocus() { return windowing::focusWindow(); }

void setWindowDestroyForTest(WindowDestroy windowDestroyForTest)
{
    // Null restores SDL's destroy, so a test can undo its replacement.
    windowDestroy = windowDestroyForTest ? windowDestroyForTest : &sdlWindowDestroy;
}

HCURSOR loadArrowCursor() { return arrowCursor(); }

// A null cursor hides the pointer whatever the count. Setting the arrow again shows it if the
// count is 0 or more.
HCURSOR setCursor(HCURSOR cursor)
{
    Registry& r = registry();
    HCURSOR previous = r.cursor;
    r.cursor = cursor;
    applyCursor();
    return previous;
}

// Example: starting at 0, a hide returns -1 and a show afterwards returns 0.
int showCursor(bool show)
{
    Registry& r = registry();
    r.cursorCount += show ? 1 : -1;
    applyCursor();
    return r.cursorCount;
}

// With video up this is SDL's actual state. Before that it is what applyCursor would apply, which
// is false until setCursor sets a cursor.
bool isCursorShown()
{
    Registry& r = registry();
    if (r.videoUp)
        return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    return r.cursorCount >= 0 && r.cursor;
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

// Zero is SDL's error value for window ids, so it never matches. The search is linear over order,
// oldest first. A window whose sdl has been cleared no longer matches.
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

} // namespace platform
