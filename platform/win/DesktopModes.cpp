#include "platform/win/DesktopModes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <mutex>
#include <vector>

// Xlib since 1.8 makes itself thread-safe at the first connection, so a connection of our own
// may be used on any thread beside the window system library's. Each use here opens its own
// and closes it again: nothing is shared between threads but the noted set-up.

namespace platform {
namespace desktopmodes {

namespace {

struct CrtcSetUp {
    RRCrtc crtc = 0;
    RRMode mode = 0;
    int x = 0;
    int y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;

    bool operator==(const CrtcSetUp& other) const
    {
        return crtc == other.crtc && mode == other.mode && x == other.x && y == other.y &&
               rotation == other.rotation && outputs == other.outputs;
    }
};

struct SetUp {
    std::string display;
    int width = 0;
    int height = 0;
    int widthMm = 0;
    int heightMm = 0;
    std::vector<CrtcSetUp> crtcs;
};

std::mutex notedMutex;
bool haveNoted = false;
SetUp notedSetUp;

// An X error ends the process by Xlib's default; here it is a refusal to report. The handler is
// the process's, so it is set only around our own requests.
thread_local int lastError = 0;
int keepError(Display*, XErrorEvent* event)
{
    lastError = event->error_code;
    return 0;
}

bool hasRandr12(Display* display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
}

// The set-up as the display has it now; false when it cannot be read.
bool readSetUp(Display* display, SetUp& setUp)
{
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources)
        return false;
    setUp.width = DisplayWidth(display, screen);
    setUp.height = DisplayHeight(display, screen);
    setUp.widthMm = DisplayWidthMM(display, screen);
    setUp.heightMm = DisplayHeightMM(display, screen);
    setUp.crtcs.clear();
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!info)
            continue;
        CrtcSetUp crtc;
        crtc.crtc = resources->crtcs[i];
        crtc.mode = info->mode;
        crtc.x = info->x;
        crtc.y = info->y;
        crtc.rotation = info->rotation;
        crtc.outputs.assign(info->outputs, info->outputs + info->noutput);
        setUp.crtcs.push_back(std::move(crtc));
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    return true;
}

const CrtcSetUp* find(const std::vector<CrtcSetUp>& crtcs, RRCrtc crtc)
{
    for (const CrtcSetUp& c : crtcs)
        if (c.crtc == crtc)
            return &c;
    return nullptr;
}

// Sets the noted set-up where the current one differs: the outputs that differ are switched
// off, the screen takes its noted size, and they are switched on again as noted (an output
// must fit the screen at every step). False with the error's code in cause when refused.
bool setBack(Display* display, const SetUp& noted, const SetUp& now, std::string& cause)
{
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) {
        cause = "its outputs cannot be read";
        return false;
    }
    std::vector<const CrtcSetUp*> changed;
    for (const CrtcSetUp& want : noted.crtcs) {
        const CrtcSetUp* have = find(now.crtcs, want.crtc);
        if (!have || !(*have == want))
            changed.push_back(&want);
    }
    lastError = 0;
    XErrorHandler before = XSetErrorHandler(&keepError);
    XGrabServer(display);
    bool ok = true;
    for (const CrtcSetUp* c : changed)
        ok = ok && XRRSetCrtcConfig(display, resources, c->crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0) ==
                       RRSetConfigSuccess;
    if (ok && (now.width != noted.width || now.height != noted.height))
        XRRSetScreenSize(display, root, noted.width, noted.height, noted.widthMm, noted.heightMm);
    for (const CrtcSetUp* c : changed) {
        if (!ok || c->mode == None)
            continue;
        std::vector<RROutput> outputs = c->outputs;
        ok = XRRSetCrtcConfig(display, resources, c->crtc, CurrentTime, c->x, c->y, c->mode, c->rotation,
                              outputs.data(), static_cast<int>(outputs.size())) == RRSetConfigSuccess;
    }
    XUngrabServer(display);
    XSync(display, False);
    XSetErrorHandler(before);
    XRRFreeScreenResources(resources);
    if (lastError != 0) {
        char text[128] = {};
        XGetErrorText(display, lastError, text, sizeof text);
        cause = text;
        return false;
    }
    if (!ok)
        cause = "an output's mode was refused";
    return ok;
}

std::string displayName(const char* name)
{
    if (name)
        return name;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment ? fromEnvironment : "";
}

} // namespace

bool note(const char* name)
{
    {
        std::lock_guard<std::mutex> lock(notedMutex);
        if (haveNoted)
            return true;
    }
    SetUp setUp;
    setUp.display = displayName(name);
    if (setUp.display.empty())
        return false;
    Display* display = XOpenDisplay(setUp.display.c_str());
    if (!display)
        return false;
    const bool read = hasRandr12(display) && readSetUp(display, setUp);
    XCloseDisplay(display);
    if (!read)
        return false;
    std::lock_guard<std::mutex> lock(notedMutex);
    if (!haveNoted) {
        notedSetUp = std::move(setUp);
        haveNoted = true;
    }
    return true;
}

bool noted()
{
    std::lock_guard<std::mutex> lock(notedMutex);
    return haveNoted;
}

void forget()
{
    std::lock_guard<std::mutex> lock(notedMutex);
    haveNoted = false;
    notedSetUp = SetUp{};
}

Restored restore()
{
    Restored result;
    SetUp noted;
    {
        std::lock_guard<std::mutex> lock(notedMutex);
        if (!haveNoted)
            return result;
        noted = notedSetUp;
    }
    result.width = noted.width;
    result.height = noted.height;
    Display* display = XOpenDisplay(noted.display.c_str());
    if (!display) {
        result.outcome = Restored::Unreachable;
        result.cause = "no connection to " + noted.display;
        return result;
    }
    SetUp now;
    if (!readSetUp(display, now)) {
        result.outcome = Restored::Failed;
        result.cause = "its set-up cannot be read";
    } else if (now.width == noted.width && now.height == noted.height && now.crtcs == noted.crtcs) {
        result.outcome = Restored::AlreadyBack;
    } else {
        result.outcome = setBack(display, noted, now, result.cause) ? Restored::SetBack : Restored::Failed;
    }
    XCloseDisplay(display);
    return result;
}

} // namespace desktopmodes
} // namespace platform
