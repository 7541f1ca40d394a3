#include "platform/os/VideoStart.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/SdlMessages.h"
#include "platform/os/WaylandMessages.h"

#include <SDL.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

// The drivers that draw where nobody sees (evdev is the dummy's with input).
bool showsNothing(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

// An environment variable's value, null when it is unset or empty.
const char* named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value ? value : nullptr;
}

// The desktops' drivers did not open: later starts in this process go offscreen at once.
std::atomic<bool> noDesktop{false};

// SDL's video on the drivers listed, tried in their order. The hint goes again at once, so a
// later start that SDL_VIDEODRIVER names (a test's) reads the variable as set then.
bool startOn(const char* drivers)
{
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}

// "the display :9 (DISPLAY)", and the Wayland display, of those named; empty when none is.
std::string displaysNamed()
{
    std::string text;
    if (const char* display = named("DISPLAY"))
        text = std::string("the display ") + display + " (DISPLAY)";
    if (const char* wayland = named("WAYLAND_DISPLAY"))
        text += std::string(text.empty() ? "the display " : " and the display ") + wayland + " (WAYLAND_DISPLAY)";
    return text;
}

} // namespace

bool startVideo()
{
    // The desktops' drivers are tried here: the Wayland library's complaint where none is goes
    // to the log, as do SDL's own lines.
    routeWaylandMessagesToLog();
    routeSdlMessagesToLog();
    if (named("SDL_VIDEODRIVER"))
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Left to itself SDL goes on to the console's driver (which, as root with a graphics card,
    // takes the screen of whoever sits at the machine) before it draws offscreen.
    if (!noDesktop.load() && startOn("x11,wayland"))
        return true;
    if (!noDesktop.exchange(true)) {
        const std::string displays = displaysNamed();
        if (!displays.empty()) {
            const std::string line = "Video - " + displays +
                                     " did not open; the run goes on offscreen, as where there is no display\n";
            outputErrorString(line.c_str());
        }
    }
    return startOn("offscreen");
}

bool videoShowsNothing()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return showsNothing(SDL_GetCurrentVideoDriver());
    return videoNamedToShowNothing();
}

bool videoNamedToShowNothing()
{
    return showsNothing(named("SDL_VIDEODRIVER"));
}

bool displayNamed()
{
    return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

} // namespace platform
