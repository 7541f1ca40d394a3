#include "platform/os/WaylandMessages.h"

#include "platform/os/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace platform {

namespace {

// The library's log handler and the call that installs it.
using WaylandLogHandler = void (*)(const char* format, va_list arguments);
using SetWaylandLogHandler = void (*)(WaylandLogHandler handler);

// The library's own line, as it would have printed it.
void logWaylandMessage(const char* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format ? format : "", arguments);
    std::string line = std::string("wayland: ") + text;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    outputDebugString(line.c_str());
}

} // namespace

void routeWaylandMessagesToLog()
{
    static std::once_flag routed;
    std::call_once(routed, [] {
        // The name SDL loads it by: the handler is set in the copy SDL then uses, which stays
        // loaded for the handler's sake.
        void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library)
            return;
        auto set = reinterpret_cast<SetWaylandLogHandler>(dlsym(library, "wl_log_set_handler_client"));
        if (set)
            set(&logWaylandMessage);
    });
}

} // namespace platform
