#pragma once

#include "platform/win/MessageQueue.h"
#include "platform/win/WindowTypes.h"

#include <functional>
#include <string>

struct SDL_Window;

namespace platform {

using HCURSOR = struct CursorHandle*;

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Styles keep their usual values; only the ones that change behaviour here are listed.
enum : unsigned {
    WS_OVERLAPPED = 0x00000000u,
    WS_POPUP = 0x80000000u,
    WS_VISIBLE = 0x10000000u,
    WS_BORDER = 0x00800000u,
    WS_CAPTION = 0x00C00000u,
    WS_SYSMENU = 0x00080000u,
    WS_THICKFRAME = 0x00040000u,
    WS_MINIMIZEBOX = 0x00020000u,
    WS_MAXIMIZEBOX = 0x00010000u,
    WS_OVERLAPPEDWINDOW = 0x00CF0000u,
};
enum : unsigned { WS_EX_TOPMOST = 0x00000008u };
enum : unsigned { CS_VREDRAW = 0x0001u, CS_HREDRAW = 0x0002u, CS_OWNDC = 0x0020u };
enum : int { CW_USEDEFAULT = static_cast<int>(0x80000000u) };
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_MAXIMIZE = 3, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9 };
enum : unsigned { SWP_NOSIZE = 0x0001u, SWP_NOMOVE = 0x0002u, SWP_SHOWWINDOW = 0x0040u, SWP_HIDEWINDOW = 0x0080u };
enum : int { GWL_STYLE = -16, GWL_EXSTYLE = -20 };

// WM_SIZE kinds, WM_ACTIVATE states, WM_SYSCOMMAND commands, mouse key flags, hit codes.
enum : unsigned { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum : unsigned { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : unsigned {
    SC_SIZE = 0xF000u,
    SC_MOVE = 0xF010u,
    SC_MINIMIZE = 0xF020u,
    SC_MAXIMIZE = 0xF030u,
    SC_CLOSE = 0xF060u,
    SC_RESTORE = 0xF120u,
    SC_SCREENSAVE = 0xF140u,
    SC_MONITORPOWER = 0xF170u,
};
enum : unsigned { MK_LBUTTON = 0x0001u, MK_RBUTTON = 0x0002u, MK_SHIFT = 0x0004u, MK_CONTROL = 0x0008u, MK_MBUTTON = 0x0010u };
enum : unsigned { HTCLIENT = 1 };
enum : unsigned { WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018 };

inline unsigned loWord(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFFu); }
inline unsigned hiWord(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFFu); }
inline WPARAM makeWParam(unsigned lo, unsigned hi) { return static_cast<WPARAM>((lo & 0xFFFFu) | ((hi & 0xFFFFu) << 16)); }
inline LPARAM makeLParam(int lo, int hi)
{
    return static_cast<LPARAM>(static_cast<std::uint32_t>((static_cast<unsigned>(lo) & 0xFFFFu) | ((static_cast<unsigned>(hi) & 0xFFFFu) << 16)));
}

// Window classes: a small registry of procedures by name. Registering a name again with the
// same procedure succeeds (one process may run the program's start-up more than once, as
// the tests do); with another procedure it fails like a clash of class names.
bool registerClass(const char* className, WNDPROC proc, unsigned classStyle = 0);
bool unregisterClass(const char* className);

// Creates a top-level window of a registered class over SDL. Width and height are the
// client size (SDL sizes are client sizes); CW_USEDEFAULT lets the system place it.
// WS_EX_TOPMOST keeps it on top, WS_THICKFRAME makes it resizable, WS_POPUP without a
// caption makes it borderless. The window starts hidden unless WS_VISIBLE is given.
// Sends WM_CREATE and WM_SIZE before it returns. Null when the class is unknown or SDL
// refuses the window.
HWND createWindowEx(unsigned exStyle, const char* className, const char* title, unsigned style, int x, int y,
                    int width, int height, HWND parent, void* instance);
// Why the last createWindowEx returned null, as the system said it ("" after a success).
std::string windowRefusal();
// Sends WM_DESTROY, destroys children and the SDL window; pending messages of the window are
// dropped. False for a handle that is not a live window.
bool destroyWindow(HWND hwnd);
bool isWindow(HWND hwnd);

// Our window sizes are client sizes, so the outer rectangle equals the client rectangle.
bool adjustWindowRect(RECT& rect, unsigned style, bool menu);

// SW_SHOW also activates the window (WM_ACTIVATE), as a shown top-level window gets the focus.
bool showWindow(HWND hwnd, int command);
bool isWindowVisible(HWND hwnd);
// Sends WM_PAINT when the window has something to paint.
bool updateWindow(HWND hwnd);
bool validateRect(HWND hwnd);
bool invalidateRect(HWND hwnd);
bool setWindowText(HWND hwnd, const char* text);
const char* getWindowText(HWND hwnd);
bool getClientRect(HWND hwnd, RECT& rect);
bool getWindowRect(HWND hwnd, RECT& rect);
// Position and client size; insertAfter HWND_TOPMOST/HWND_NOTOPMOST changes top-most.
bool setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, unsigned flags);
bool moveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
long getWindowLong(HWND hwnd, int index);
// GWL_STYLE: WS_POPUP makes the window borderless, WS_CAPTION gives the frame back,
// WS_THICKFRAME decides whether it can be resized.
long setWindowLong(HWND hwnd, int index, long value);
HWND setFocus(HWND hwnd);
HWND getFocus();

extern const HWND HWND_TOPMOST;
extern const HWND HWND_NOTOPMOST;

// Full screen over SDL (FullScreenMode): borderless over the desktop, or exclusive with a display
// mode (the closest the display offers to width x height at refreshRate; 0 = any).
bool setFullScreen(HWND hwnd, FullScreenMode mode, int width = 0, int height = 0, int refreshRate = 0);
FullScreenMode getFullScreen(HWND hwnd);
// The windows noted in full screen (fullScreenWindowsNoted) and what an end gives back
// (giveBackTheDesktop): DesktopGiveBack.h.
// Tests: the call that makes a switch in place of the window system library's (its window, its
// flags; non-zero is a refusal); null puts the library's back.
using FullScreenSwitch = int (*)(void* window, unsigned flags);
void setFullScreenSwitchForTest(FullScreenSwitch fullScreenSwitch);
// Tests: the call that destroys a window's SDL window in place of the library's (the window
// is still noted in full screen while it runs); null puts the library's back.
using WindowDestroy = void (*)(void* window);
void setWindowDestroyForTest(WindowDestroy windowDestroy);

// Cursor: the arrow of the system, or none (hidden). showCursor counts like its model.
HCURSOR loadArrowCursor();
HCURSOR setCursor(HCURSOR cursor);
int showCursor(bool show);
bool isCursorShown();

// Messages: sent messages call the procedure at once; posted ones wait in the queue.
LRESULT sendMessage(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam);
LRESULT dispatchMessage(const MSG& msg);
// Keys need no translation into characters here; kept so message loops read as usual.
bool translateMessage(const MSG& msg);
// Waits for a message; false when it is WM_QUIT.
bool getMessage(MSG& msg);
LRESULT defWindowProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam);

void* getWindowUserData(HWND hwnd);
void setWindowUserData(HWND hwnd, void* data);

// The SDL window behind a handle (null for controls and dead handles), and back. A GL
// context can be made for it: windows are created with SDL_WINDOW_OPENGL.
SDL_Window* sdlWindowOf(HWND hwnd);
HWND windowFromSdl(SDL_Window* window);
HWND windowFromSdlId(unsigned sdlWindowId);

// Sees every message a procedure is about to receive (sent or dispatched), like a
// call-procedure hook. Tests watch message order with it; an empty hook removes it.
using CallProcHook = std::function<void(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)>;
CallProcHook setCallProcHook(CallProcHook hook);

} // namespace platform
