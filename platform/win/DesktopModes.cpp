#include "platform/win/DesktopModes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>

// Sections: X errors; reading the set-up; setting it back; the words.

namespace platform {
namespace desktopmodes {

using desktopplan::CrtcSetUp;
using desktopplan::DisplaySetUp;
using desktopplan::ModeSize;
using desktopplan::OutputSetUp;

namespace {

// -- X errors ---------------------------------------------------------------------------------
// By Xlib's default an X error ends the process; here a refused request is a step that failed,
// to say in the line and to go on from. Set once for the process, never swapped.
int lastError = 0;
void (*displayLost)() = nullptr;

int keepError(Display*, XErrorEvent* event)
{
    lastError = event->error_code;
    return 0;
}

int loseDisplay(Display*)
{
    if (displayLost)
        displayLost();
    std::_Exit(1);
}

void takeXErrors()
{
    static const bool taken = [] {
        XSetErrorHandler(&keepError);
        XSetIOErrorHandler(&loseDisplay);
        return true;
    }();
    (void)taken;
}

std::string errorText(Display* display, int code)
{
    char text[128] = {};
    XGetErrorText(display, code, text, sizeof text);
    return text;
}

// -- reading the set-up -----------------------------------------------------------------------

bool hasRandr12(Display* display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
}

ModeSize modeSize(const XRRScreenResources* resources, RRMode mode)
{
    ModeSize size;
    size.mode = mode;
    for (int i = 0; mode != None && i < resources->nmode; ++i) {
        if (resources->modes[i].id == mode) {
            size.width = static_cast<int>(resources->modes[i].width);
            size.height = static_cast<int>(resources->modes[i].height);
        }
    }
    return size;
}

void readSetUp(Display* display, XRRScreenResources* resources, DisplaySetUp& setUp)
{
    const int screen = DefaultScreen(display);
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
        crtc.mode = modeSize(resources, info->mode);
        crtc.x = info->x;
        crtc.y = info->y;
        crtc.rotation = info->rotation;
        crtc.outputs.assign(info->outputs, info->outputs + info->noutput);
        setUp.crtcs.push_back(std::move(crtc));
        XRRFreeCrtcInfo(info);
    }
    setUp.outputs.clear();
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!info)
            continue;
        OutputSetUp output;
        output.output = resources->outputs[i];
        output.name.assign(info->name, static_cast<std::size_t>(info->nameLen));
        if (info->npreferred > 0 && info->nmode > 0)
            output.preferred = modeSize(resources, info->modes[0]);
        setUp.outputs.push_back(std::move(output));
        XRRFreeOutputInfo(info);
    }
}

// -- setting it back --------------------------------------------------------------------------

// One step, waited for: its error (0: none) is the step's own.
struct Steps {
    Display* display;
    XRRScreenResources* resources;
    Window root;
    int width;
    int height;
    int widthMm;
    int heightMm;

    int setCrtc(const CrtcSetUp& c)
    {
        lastError = 0;
        std::vector<RROutput> outputs(c.outputs.begin(), c.outputs.end());
        const Status status = XRRSetCrtcConfig(display, resources, c.crtc, CurrentTime, c.on() ? c.x : 0,
                                               c.on() ? c.y : 0, c.mode.mode, c.on() ? c.rotation : RR_Rotate_0,
                                               c.on() ? outputs.data() : nullptr,
                                               c.on() ? static_cast<int>(outputs.size()) : 0);
        XSync(display, False);
        if (lastError == 0 && status != RRSetConfigSuccess)
            return -1;
        return lastError;
    }

    int switchOff(RRCrtc crtc)
    {
        CrtcSetUp off;
        off.crtc = crtc;
        return setCrtc(off);
    }

    int resize(int newWidth, int newHeight)
    {
        lastError = 0;
        XRRSetScreenSize(display, root, newWidth, newHeight, widthMm, heightMm);
        XSync(display, False);
        if (lastError == 0) {
            width = newWidth;
            height = newHeight;
        }
        return lastError;
    }

    std::string refusal(int error)
    {
        return error < 0 ? std::string("refused") : errorText(display, error);
    }
};

std::string sizeWords(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// An output whose noted mode was refused: another mode, never off. Its stand-in in words, or
// "" when none could be set either.
std::string standIn(Steps& steps, const CrtcSetUp& refused, const CrtcSetUp* before, const DisplaySetUp& now,
                    const std::string& why)
{
    const std::string name =
        refused.outputs.empty() ? "a CRTC" : desktopplan::outputName(now.outputs, refused.outputs.front());
    for (const ModeSize& mode : desktopplan::fallbackModes(refused, before, now.outputs)) {
        CrtcSetUp attempt = refused;
        attempt.mode = mode;
        int width = steps.width;
        int height = steps.height;
        desktopplan::sizeToHold(attempt, width, height);
        if ((width != steps.width || height != steps.height) && steps.resize(width, height) != 0)
            continue;
        if (steps.setCrtc(attempt) != 0)
            continue;
        const bool preferred = !refused.outputs.empty() && [&] {
            for (const OutputSetUp& o : now.outputs)
                if (o.output == refused.outputs.front() && o.preferred.mode == mode.mode)
                    return true;
            return false;
        }();
        return name + ", given " + (preferred ? "its preferred " : "its mode before the set-back, ") +
               sizeWords(mode.width, mode.height) + " as its own mode was refused (" + why + ")";
    }
    return "";
}

bool setBack(Steps& steps, const DisplaySetUp& noted, const DisplaySetUp& now, Restored& result)
{
    const desktopplan::SetBackPlan plan = desktopplan::planSetBack(noted, now);
    for (desktopplan::XId crtc : plan.switchOff) {
        if (const int error = steps.switchOff(crtc)) {
            result.cause = "a CRTC could not be switched off: " + steps.refusal(error);
            return false;
        }
    }
    if (plan.resize) {
        if (const int error = steps.resize(noted.width, noted.height)) {
            result.cause = "the screen's size was refused: " + steps.refusal(error);
            // What was switched off goes on again as it was.
            for (desktopplan::XId crtc : plan.switchOff)
                for (const CrtcSetUp& c : now.crtcs)
                    if (c.crtc == crtc)
                        steps.setCrtc(c);
            return false;
        }
    }
    bool whole = true;
    for (const CrtcSetUp& c : plan.setAsNoted) {
        const int error = steps.setCrtc(c);
        if (error == 0)
            continue;
        const CrtcSetUp* before = nullptr;
        for (const CrtcSetUp& b : now.crtcs)
            if (b.crtc == c.crtc && b.on())
                before = &b;
        const std::string words = standIn(steps, c, before, now, steps.refusal(error));
        if (words.empty()) {
            whole = false;
            result.cause = "an output's mode was refused (" + steps.refusal(error) + "), and every other too";
        } else {
            result.standIns.push_back(words);
        }
    }
    if (steps.width != noted.width || steps.height != noted.height) {
        result.screenWidth = steps.width;
        result.screenHeight = steps.height;
    }
    return whole;
}

} // namespace

bool note(const std::string& displayName, DisplaySetUp& noted, std::string& why)
{
    takeXErrors();
    if (displayName.empty()) {
        why = "no X display";
        return false;
    }
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) {
        why = "no connection to " + displayName;
        return false;
    }
    bool read = false;
    if (!hasRandr12(display)) {
        why = displayName + " has no RandR 1.2";
    } else if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))) {
        readSetUp(display, resources, noted);
        XRRFreeScreenResources(resources);
        read = true;
    } else {
        why = "the outputs of " + displayName + " cannot be read";
    }
    XCloseDisplay(display);
    return read;
}

Restored restore(const std::string& displayName, const DisplaySetUp& noted)
{
    takeXErrors();
    Restored result;
    result.width = noted.width;
    result.height = noted.height;
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) {
        result.cause = "no connection to " + displayName;
        return result;
    }
    const Window root = DefaultRootWindow(display);
    XGrabServer(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) {
        result.outcome = Restored::Failed;
        result.cause = "its set-up cannot be read";
    } else {
        DisplaySetUp now;
        readSetUp(display, resources, now);
        if (desktopplan::planSetBack(noted, now).empty()) {
            result.outcome = Restored::AlreadyBack;
        } else {
            Steps steps{display, resources, root, now.width, now.height, noted.widthMm, noted.heightMm};
            result.outcome = setBack(steps, noted, now, result) ? Restored::SetBack : Restored::Failed;
        }
        XRRFreeScreenResources(resources);
    }
    XUngrabServer(display);
    XSync(display, False);
    XCloseDisplay(display);
    return result;
}

// -- the words --------------------------------------------------------------------------------

std::string words(const Restored& restored)
{
    const std::string size = sizeWords(restored.width, restored.height);
    std::string text;
    switch (restored.outcome) {
    case Restored::AlreadyBack:
        return "the display at its " + size + " again";
    case Restored::SetBack:
        text = "the display's " + size + " set back";
        break;
    case Restored::Unreachable:
    case Restored::Failed:
        text = "the display's " + size + " not set back (" + restored.cause + ")";
        break;
    }
    for (std::size_t i = 0; i < restored.standIns.size(); ++i)
        text += (i == 0 ? " but for " : "; ") + restored.standIns[i];
    if (restored.screenWidth > 0)
        text += "; the screen " + sizeWords(restored.screenWidth, restored.screenHeight);
    return text;
}

void onDisplayLost(void (*lost)())
{
    displayLost = lost;
}

} // namespace desktopmodes
} // namespace platform
