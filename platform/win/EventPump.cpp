// SDL events become window messages here: the message queue calls this pump before it is read.

#include "platform/audio/SoundBuffer.h"
#include "platform/os/DisplayWait.h"
#include "platform/os/StopSignals.h"
#include "platform/win/DialogView.h"
#include "platform/win/SdlKeyMap.h"
#include "platform/win/WindowHandle.h"

#include <SDL.h>

namespace platform {
namespace windowing {

namespace {

// Keys go to the window SDL names, else to the one with the focus, else to the one in front.
HWND keyTarget(unsigned sdlWindowId)
{
    // Returns null when no window qualifies; callers check for that.
    if (HWND hwnd = windowFromSdlId(sdlWindowId))
        return hwnd;
    if (HWND hwnd = focusWindow())
        return hwnd;
    return foregroundWindow();
}

// Unlike keys, mouse events with no matching SDL window skip the focus window and go straight to
// the foreground one.
HWND mouseTarget(unsigned sdlWindowId)
{
    if (HWND hwnd = windowFromSdlId(sdlWindowId))
        return hwnd;
    return foregroundWindow();
}

// Only windows that have a view get the raw SDL event; needsPaint is set so postPaints schedules a
// frame that shows the effect of the input.
void feedView(HWND hwnd, const SDL_Event& event)
{
    WindowHandle* w = lookup(hwnd);
    if (w && w->view) {
        w->view->processEvent(event);
        w->needsPaint = true;
    }
}

// Builds the key-state wParam for mouse messages from SDL's button mask and modifiers; Alt has no
// MK_ bit and is left out.
WPARAM mouseKeys(Uint32 buttons, Uint16 mod)
{
    WPARAM keys = 0;
    if (buttons & SDL_BUTTON_LMASK)
        keys |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        keys |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        keys |= MK_MBUTTON;
    if (mod & KMOD_SHIFT)
        keys |= MK_SHIFT;
    if (mod & KMOD_CTRL)
        keys |= MK_CONTROL;
    return keys;
}

void translateKey(const SDL_KeyboardEvent& key, bool down)
{
    HWND hwnd = keyTarget(key.windowID);
    if (!hwnd)
        return;
    const unsigned vk = virtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    // Keys with no virtual-key mapping post nothing.
    if (vk == 0)
        return;
    // Alt combinations, Alt itself and F10 are system keys; the program's key handling
    // never sees them. Ctrl+Alt (AltGr) stays an ordinary key.
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    // Examples: Alt+F4 (alt set, ctrl clear) gives WM_SYSKEYDOWN; Ctrl+Alt+Q gives WM_KEYDOWN; F10
    // alone is always a system key.
    const bool system = vk == VK_F10 || ((vk == VK_MENU || alt) && !ctrl);
    unsigned message;
    if (down)
        message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        message = system ? WM_SYSKEYUP : WM_KEYUP;
    // Repeat count 1, the scan code, the Alt context bit, the previous state and transition bits.
    std::uint32_t bits = 1u | ((static_cast<std::uint32_t>(key.keysym.scancode) & 0xFFu) << 16);
    // Example: scan code 30, first press: 1 | 30<<16 = 0x001E0001; a release adds 3<<30, giving
    // 0xC01E0001; an auto-repeat press adds 1<<30, giving 0x401E0001.
    if (alt)
        bits |= 1u << 29;
    if (!down)
        bits |= 3u << 30;
    else if (key.repeat)
        bits |= 1u << 30;
    postMessage(hwnd, message, vk, static_cast<LPARAM>(bits));
}

void postSize(HWND hwnd, WindowHandle* w, unsigned kind, int width, int height)
{
    // A restored size equal to the last one reported posts nothing, while a maximize is always
    // posted; minimizing clears the reported size to -1, so the next restore is posted even at the
    // same size.
    if (kind != SIZE_MINIMIZED) {
        if (width == w->reportedWidth && height == w->reportedHeight && kind == SIZE_RESTORED)
            return;
        w->reportedWidth = width;
        w->reportedHeight = height;
        w->needsPaint = true;
    } else {
        w->reportedWidth = w->reportedHeight = -1;
    }
    // A minimize carries 0 as its lParam instead of a size.
    postMessage(hwnd, WM_SIZE, kind, kind == SIZE_MINIMIZED ? 0 : makeLParam(width, height));
}

void translateWindowEvent(const SDL_WindowEvent& event)
{
    HWND hwnd = windowFromSdlId(event.windowID);
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        w->needsPaint = true;
        break;
    case SDL_WINDOWEVENT_MOVED:
        postMessage(hwnd, WM_MOVE, 0, makeLParam(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Size changes while minimized are not reported.
        if (!w->minimized)
            postSize(hwnd, w, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        w->minimized = true;
        postSize(hwnd, w, SIZE_MINIMIZED, 0, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED: {
        w->maximized = true;
        int width = 0, height = 0;
        SDL_GetWindowSize(w->sdl, &width, &height);
        postSize(hwnd, w, SIZE_MAXIMIZED, width, height);
        break;
    }
    case SDL_WINDOWEVENT_RESTORED: {
        // Acts only after a minimize or maximize; the event carries no size, so the current one is
        // read, and the reported size is cleared so that the restore is always posted.
        if (!w->minimized && !w->maximized)
            break;
        w->minimized = w->maximized = false;
        int width = 0, height = 0;
        SDL_GetWindowSize(w->sdl, &width, &height);
        w->reportedWidth = w->reportedHeight = -1;
        postSize(hwnd, w, SIZE_RESTORED, width, height);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Gaining focus also makes the window the foreground one that keyTarget and mouseTarget
        // fall back on.
        setForegroundWindow(hwnd);
        postMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        postMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // The close button becomes an SC_CLOSE system command instead of a direct WM_CLOSE.
        postMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default:
        break;
    }
}

// Asked to end from outside (a signal): every window is closed as if by its user.
void endAskedFromOutside()
{
    // The end is noted before any window is closed; every live window except Control windows gets
    // WM_CLOSE.
    noteEndRequested();
    for (HWND hwnd : liveWindows()) {
        WindowHandle* w = lookup(hwnd);
        if (w && w->kind != WindowHandle::Kind::Control)
            postMessage(hwnd, WM_CLOSE, 0, 0);
    }
}

// The program's own stop signals (installStopSignals) take the place of the window system's
// quit event: each new one is taken as that event is.
void takeStopSignals()
{
    // Compares the running total with the last one seen, so each new signal acts once, and a pump
    // with no new signal does nothing.
    static unsigned taken = 0;
    const unsigned total = stopSignalTotal();
    if (total == taken)
        return;
    taken = total;
    if (stopSignalCount() > 0)
        endAskedFromOutside();
}

void translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The view is fed first and then the key is also translated into window messages, so both
        // the dialog's view and its window see it.
        feedView(keyTarget(event.key.windowID), event);
        translateKey(event.key, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        feedView(keyTarget(event.text.windowID), event);
        break;
    case SDL_MOUSEWHEEL:
        feedView(mouseTarget(event.wheel.windowID), event);
        break;
    case SDL_MOUSEMOTION: {
        HWND hwnd = mouseTarget(event.motion.windowID);
        if (!hwnd)
            break;
        feedView(hwnd, event);
        // Each motion posts WM_SETCURSOR with a client-area hit, then WM_MOUSEMOVE.
        postMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), makeLParam(HTCLIENT, WM_MOUSEMOVE));
        // Motion events carry no modifiers, so SDL's current modifier state is read.
        postMessage(hwnd, WM_MOUSEMOVE, mouseKeys(event.motion.state, static_cast<Uint16>(SDL_GetModState())),
                    makeLParam(event.motion.x, event.motion.y));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        HWND hwnd = mouseTarget(event.button.windowID);
        if (!hwnd)
            break;
        feedView(hwnd, event);
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        unsigned message;
        WPARAM keys = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            keys = down ? WPARAM(MK_LBUTTON) : 0;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            keys = down ? WPARAM(MK_MBUTTON) : 0;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            keys = down ? WPARAM(MK_RBUTTON) : 0;
            break;
        default:
            // Other buttons, such as the extra side buttons, still reach the view but post no
            // message.
            return;
        }
        postMessage(hwnd, message, keys, makeLParam(event.button.x, event.button.y));
        break;
    }
    case SDL_WINDOWEVENT:
        translateWindowEvent(event.window);
        break;
    case SDL_QUIT:
        endAskedFromOutside();
        break;
    case SDL_AUDIODEVICEREMOVED:
        // The sound output gone in the middle of the show: the show goes on, silent.
        if (!event.adevice.iscapture)
            SoundBuffer::deviceRemoved(event.adevice.which);
        break;
    default:
        break;
    }
}

// Paint comes last, once per window, as it does when a queue runs dry.
void postPaints()
{
    for (HWND hwnd : liveWindows()) {
        WindowHandle* w = lookup(hwnd);
        // paintQueued keeps at most one WM_PAINT pending per window; windows that have no SDL
        // window or are hidden are skipped.
        if (!w || !w->sdl || !w->visible || w->paintQueued)
            continue;
        // A view's window is repainted whenever a frame is due, so queued input drains and ImGui
        // updates even when no new events arrive.
        if (w->view && w->view->frameDue())
            w->needsPaint = true;
        if (!w->needsPaint)
            continue;
        w->paintQueued = true;
        postMessage(hwnd, WM_PAINT, 0, 0);
    }
}

} // namespace

void pumpEvents(bool wait, int timeoutMs)
{
    SDL_Event event;
    {
        const DisplayWait onTheDisplay;
        // Blocks only for the first event, up to timeoutMs, then drains everything queued without
        // blocking; with wait false nothing blocks.
        if (wait && SDL_WaitEventTimeout(&event, timeoutMs))
            translate(event);
        while (SDL_PollEvent(&event))
            translate(event);
    }
    // Stop signals are taken after the events and paints are posted last, so within one pump each
    // paint follows every input message posted before it.
    takeStopSignals();
    postPaints();
}

} // namespace windowing
} // namespace platform
