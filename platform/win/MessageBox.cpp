#include "platform/win/MessageBox.h"

#include "platform/os/DebugOutput.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace platform {

namespace {
std::mutex hookMutex;
MessageBoxHook& currentHook()
{
    static MessageBoxHook hook;
    return hook;
}
} // namespace

bool isHeadless()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(display && *display) && !(wayland && *wayland);
}

int messageBox(const char* text, const char* caption, unsigned type)
{
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = currentHook();
    }
    if (hook)
        return hook(text ? text : "", caption ? caption : "", type);

    if (isHeadless()) {
        std::string line = std::string("MessageBox [") + (caption ? caption : "") + "] " + (text ? text : "");
        outputDebugString(line.c_str());
        outputDebugString("\n");
        return IDOK;
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0u) == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0u) == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    if (SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", nullptr) != 0) {
        outputDebugString(text ? text : "");
        outputDebugString("\n");
    }
    return IDOK;
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    MessageBoxHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

} // namespace platform
