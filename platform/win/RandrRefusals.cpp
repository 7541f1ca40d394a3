/*
 * Installs, once, an Xlib error handler that drops errors of the RandR extension's requests and
 * passes every other error to the handler that was set before. The extension's opcode is learned
 * on a short connection of its own, opened and closed inside a DisplayWait scope.
 */
#include "platform/win/RandrRefusals.h"

#include "platform/os/DisplayWait.h"

#include <X11/Xlib.h>

namespace platform {
namespace randrrefusals {

namespace {

// A value of -1 means nothing is installed yet.
int randrOpcode = -1;
XErrorHandler before = nullptr;

int filter(Display* display, XErrorEvent* event)
{
    if (randrOpcode >= 0 && event->request_code == randrOpcode)
        return 0;
    // Without an earlier handler, the other errors are dropped as well.
    return before ? before(display, event) : 0;
}

} // namespace

void install(const char* displayName)
{
    // If the display does not open or has no RANDR, nothing is set, so a later call tries again.
    if (randrOpcode >= 0)
        return;
    // The extension's request code is the server's: one connection of our own asks it.
    int opcode = 0;
    bool has = false;
    {
        const DisplayWait onTheDisplay;
        Display* display = XOpenDisplay(displayName);
        if (!display)
            return;
        int firstEvent = 0;
        int firstError = 0;
        has = XQueryExtension(display, "RANDR", &opcode, &firstEvent, &firstError);
        XCloseDisplay(display);
    }
    if (!has)
        return;
    randrOpcode = opcode;
    before = XSetErrorHandler(&filter);
}

} // namespace randrrefusals
} // namespace platform
