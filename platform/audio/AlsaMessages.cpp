/*
 * Installs an ALSA error handler once per process. The handler rebuilds each library error in its
 * usual "ALSA lib file:line:(function) text" form and sends it to the debug output.
 */
#include "platform/audio/AlsaMessages.h"

#include "platform/os/DebugOutput.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform {

namespace {

// The library's own line, as it would have printed it.
void logAlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // A null format prints as empty text; longer messages are cut off at the buffer's 1023
    // characters.
    std::vsnprintf(text, sizeof text, format ? format : "", arguments);
    va_end(arguments);
    std::string message = std::string("ALSA lib ") + (file ? file : "") + ":" + std::to_string(line) + ":(" +
                          (function ? function : "") + ") " + text;
    // A nonzero error code appends ALSA's own description of it after a colon.
    if (error)
        message += std::string(": ") + snd_strerror(error);
    outputDebugString(message.c_str());
    outputDebugString("\n");
}

} // namespace

void routeAlsaMessagesToLog()
{
    static std::once_flag routed;
    // call_once makes repeated or concurrent calls install the handler only once.
    std::call_once(routed, [] { snd_lib_error_set_handler(&logAlsaMessage); });
}

} // namespace platform
