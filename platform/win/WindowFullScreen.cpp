// A window's switch to full screen and back: on X the desktop's keeper started first, and the
// window noted among the desktop's changes (DesktopGiveBack) before the switch is made.

#include "platform/win/Window.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/DisplayWait.h"
#include "platform/win/DesktopGiveBack.h"
#include "platform/win/DesktopKeeper.h"
#include "platform/win/WindowHandle.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

using windowing::lookup;

namespace {

// The switch's call: SDL's, or a test's.
int sdlFullScreenSwitch(void* window, unsigned flags)
{
    return SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window), flags);
}
FullScreenSwitch fullScreenSwitch = &sdlFullScreenSwitch;

} // namespace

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
    const bool wasNoted = desktopchanges::noteFullScreen(w->sdl, full);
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
        desktopchanges::noteFullScreen(w->sdl, wasNoted);
        std::string line = std::string("Window - full screen switch failed: ") + SDL_GetError();
        outputDebugString(line.c_str());
        outputDebugString("\n");
        desktopchanges::desktopBackInAWindow();
        return false;
    }
    w->fullScreen = mode;
    if (!full)
        desktopchanges::desktopBackInAWindow();
    return true;
}

FullScreenMode getFullScreen(HWND hwnd)
{
    WindowHandle* w = lookup(hwnd);
    return w ? w->fullScreen : FullScreenMode::Windowed;
}

void setFullScreenSwitchForTest(FullScreenSwitch fullScreenSwitchForTest)
{
    fullScreenSwitch = fullScreenSwitchForTest ? fullScreenSwitchForTest : &sdlFullScreenSwitch;
}

} // namespace platform
