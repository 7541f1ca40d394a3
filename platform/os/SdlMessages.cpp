/*
 * Installs, once per process, an SDL log callback that sends each message, prefixed "SDL - ", to
 * the debug output.
 */
#include "platform/os/SdlMessages.h"

#include "platform/os/DebugOutput.h"

#include <SDL.h>

#include <mutex>
#include <string>

namespace platform {

namespace {

void logSdlMessage(void*, int, SDL_LogPriority, const char* message)
{
    std::string line = std::string("SDL - ") + (message ? message : "");
    // Trailing newlines are stripped so that each message ends with exactly one.
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    outputDebugString((line + "\n").c_str());
}

} // namespace

void routeSdlMessagesToLog()
{
    static std::once_flag routed;
    std::call_once(routed, [] { SDL_LogSetOutputFunction(&logSdlMessage, nullptr); });
}

} // namespace platform
