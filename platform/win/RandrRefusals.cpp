#include "platform/win/RandrRefusals.h"

#include <X11/Xlib.h>

#include <atomic>

namespace platform {
namespace randrrefusals {

namespace {

int randrOpcode = -1;
XErrorHandler before = nullptr;
std::atomic<unsigned> refusals{0};

int filter(Display* display, XErrorEvent* event)
{
    if (randrOpcode >= 0 && event->request_code == randrOpcode) {
        refusals.fetch_add(1);
        return 0;
    }
    return before ? before(display, event) : 0;
}

} // namespace

void install(const char* displayName)
{
    if (randrOpcode >= 0)
        return;
    // The extension's request code is the server's: one connection of our own asks it.
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return;
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    const bool has = XQueryExtension(display, "RANDR", &opcode, &firstEvent, &firstError);
    XCloseDisplay(display);
    if (!has)
        return;
    randrOpcode = opcode;
    before = XSetErrorHandler(&filter);
}

unsigned count()
{
    return refusals.load();
}

} // namespace randrrefusals
} // namespace platform
