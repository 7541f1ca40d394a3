// Messages to a window's procedure: sent at once or dispatched from the queue, waited for,
// the default procedure, and the hook that sees each of them.

#include "platform/win/Window.h"

#include "platform/win/DialogView.h"
#include "platform/win/MessageBox.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WindowHandle.h"

#include <vector>

namespace platform {

using windowing::lookup;

namespace {

// Never destroyed: the exit's handler destroys the last windows, whose messages it still sees.
CallProcHook& theHook()
{
    static CallProcHook& hook = *new CallProcHook;
    return hook;
}

LRESULT callProc(HWND hwnd, WNDPROC proc, unsigned message, WPARAM wParam, LPARAM lParam)
{
    // Copy the hook: a procedure may replace it, or destroy the window, while it runs.
    CallProcHook hook = theHook();
    if (hook)
        hook(hwnd, message, wParam, lParam);
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

} // namespace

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
        setCursor(loadArrowCursor());
        return 1;
    default:
        return 0;
    }
}

CallProcHook setCallProcHook(CallProcHook hook)
{
    CallProcHook previous = std::move(theHook());
    theHook() = std::move(hook);
    return previous;
}

} // namespace platform
