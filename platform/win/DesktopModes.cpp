/*
 * Reads and sets back the X display's RandR set-up, opening a connection of its own for each call.
 * openDisplay installs process-wide handlers before any connection is made, so a refused request
 * only leaves its code in lastError, and a broken connection goes to the hook given to
 * onDisplayLost. noteShared and the keeper's restore work inside a NoteGrab, so the shared note on
 * the root window and the outputs are read and changed with no other client in between.
 * restoreGrabbed reads the set-up as it is now, asks desktopplan for a plan and carries it out
 * through Requests, one synced request at a time; words then turns the Restored into the line the
 * keeper logs.
 */
#include "platform/win/DesktopModes.h"

#include "platform/win/DesktopNoteProperty.h"
#include "platform/win/DesktopSharedNote.h"
#include "platform/win/KeeperIdentity.h"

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
// The hook set by onDisplayLost; while it is null, a broken connection goes straight to _Exit(1).
void (*displayLost)() = nullptr;

// Returning 0 lets Xlib go on after a refused request; the code stays in lastError until
// Requests::make clears it for its next request.
int keepError(Display*, XErrorEvent* event)
{
    lastError = event->error_code;
    return 0;
}

// Xlib's IO error handler must not return, so where the hook returns, the process ends here; the
// keeper's hook ends it itself with _exit(1).
int loseDisplay(Display*)
{
    if (displayLost)
        displayLost();
    std::_Exit(1);
}

void takeXErrors()
{
    // A function-local static is initialised once only, so later calls from openDisplay leave the
    // handlers as they were first set.
    static const bool taken = [] {
        XSetErrorHandler(&keepError);
        XSetIOErrorHandler(&loseDisplay);
        return true;
    }();
    (void)taken;
}

std::string errorText(Display* display, int code)
{
    // Zeroed first, so the text is ended even where Xlib writes nothing into it.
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
    // Both queries must succeed and the version must reach 1.2: 1.1 is refused, while 1.2 and 2.0
    // pass.
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
}

ModeSize modeSize(const XRRScreenResources* resources, RRMode mode)
{
    ModeSize size;
    size.mode = mode;
    // For None (a CRTC that is off), or for a mode missing from the resources, width and height
    // stay as ModeSize starts them.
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
    // The size in millimetres is kept along with the pixels, so Requests::make can keep the noted
    // density when it sets a new screen size.
    const int screen = DefaultScreen(display);
    setUp.width = DisplayWidth(display, screen);
    setUp.height = DisplayHeight(display, screen);
    setUp.widthMm = DisplayWidthMM(display, screen);
    setUp.heightMm = DisplayHeightMM(display, screen);
    setUp.crtcs.clear();
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        // A CRTC whose info cannot be fetched is left out of the set-up.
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
        // RandR lists an output's preferred modes first, so the first mode stands for the
        // preferred one wherever there is any.
        if (info->npreferred > 0 && info->nmode > 0)
            output.preferred = modeSize(resources, info->modes[0]);
        for (int m = 0; m < info->nmode; ++m)
            output.modes.push_back(modeSize(resources, info->modes[m]));
        setUp.outputs.push_back(std::move(output));
        XRRFreeOutputInfo(info);
    }
}

// -- setting it back --------------------------------------------------------------------------

// Each request of a set-back, waited for: its error (0: none) is the request's own.
struct Requests {
    Display* display;
    XRRScreenResources* resources;
    Window root;
    const DisplaySetUp& noted;

    // Clears lastError before each request and syncs after it, so the result belongs to this
    // request alone: 0 where it was accepted, the X error code where it was refused, or -1 where
    // no error came but the status was not success.
    int make(const desktopplan::Request& request)
    {
        lastError = 0;
        if (request.kind == desktopplan::Request::Screen) {
            // The noted size in millimetres, or one at the noted density.
            const int widthMm = noted.width > 0 ? noted.widthMm * request.width / noted.width : noted.widthMm;
            const int heightMm = noted.height > 0 ? noted.heightMm * request.height / noted.height : noted.heightMm;
            XRRSetScreenSize(display, root, request.width, request.height, widthMm, heightMm);
            XSync(display, False);
            return lastError;
        }
        const CrtcSetUp& c = request.crtc;
        std::vector<RROutput> outputs(c.outputs.begin(), c.outputs.end());
        // A CRTC that is off (c.on() false) is sent at 0,0, unrotated and with no outputs; one
        // that is on gets its noted place, rotation and outputs.
        const Status status = XRRSetCrtcConfig(display, resources, c.crtc, CurrentTime, c.on() ? c.x : 0,
                                               c.on() ? c.y : 0, c.mode.mode, c.on() ? c.rotation : RR_Rotate_0,
                                               c.on() ? outputs.data() : nullptr,
                                               c.on() ? static_cast<int>(outputs.size()) : 0);
        XSync(display, False);
        if (lastError == 0 && status != RRSetConfigSuccess)
            return -1;
        return lastError;
    }
};

std::string sizeWords(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Named by its first output, looked up among the outputs as they are now, or "a CRTC" where it
// drives none.
std::string crtcName(const CrtcSetUp& crtc, const DisplaySetUp& now)
{
    return crtc.outputs.empty() ? "a CRTC" : desktopplan::outputName(now.outputs, crtc.outputs.front());
}

// Carries the plan out; false, with the cause, where it could not all be done.
bool setBack(Requests& requests, const desktopplan::SetBackPlan& plan, const DisplaySetUp& now, Restored& result)
{
    // Turns a request's result into words: -1 (no X error, but not accepted) becomes "refused",
    // and an X code becomes Xlib's text for it.
    auto refusal = [&](int error) { return error < 0 ? std::string("refused") : errorText(requests.display, error); };
    const desktopplan::CarriedOut done = desktopplan::carryOut(
        plan, now, [&](const desktopplan::Request& request) { return requests.make(request); });
    // Each output given another mode becomes one phrase in standIns, and its CRTC goes into given,
    // which the keeper keeps in its note.
    for (const desktopplan::StandIn& s : done.standIns) {
        const std::string size = sizeWords(s.given.mode.width, s.given.mode.height);
        const std::string given = s.kind == desktopplan::StandIn::Preferred ? "its preferred " + size
                                  : s.kind == desktopplan::StandIn::Before  ? "its mode before the set-back, " + size
                                                                            : size + ", another of its modes,";
        result.standIns.push_back(crtcName(s.given, now) + ", given " + given + " as its own mode was refused (" +
                                  refusal(s.refusal) + ")");
        result.given.push_back(s.given);
    }
    if (done.width != result.width || done.height != result.height) {
        result.screenWidth = done.width;
        result.screenHeight = done.height;
    }
    switch (done.refused) {
    case desktopplan::CarriedOut::Nothing:
        return true;
    case desktopplan::CarriedOut::SwitchOff:
        result.cause = "a CRTC could not be switched off: " + refusal(done.refusal);
        break;
    case desktopplan::CarriedOut::Screen:
        result.cause = "the screen's size was refused: " + refusal(done.refusal);
        break;
    case desktopplan::CarriedOut::EveryMode:
        result.cause = "an output's mode was refused (" + refusal(done.refusal) + "), and every other too";
        break;
    }
    return false;
}

} // namespace

namespace {

Display* openDisplay(const std::string& displayName, std::string& why)
{
    // The handlers go in before the first connection, so no X error of this process reaches Xlib's
    // default exit.
    takeXErrors();
    // An empty name is refused before any connection is tried.
    if (displayName.empty()) {
        why = "no X display";
        return nullptr;
    }
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        why = "no connection to " + displayName;
    return display;
}

bool readDisplay(Display* display, const std::string& displayName, DisplaySetUp& noted, std::string& why)
{
    if (!hasRandr12(display)) {
        why = displayName + " has no RandR 1.2";
        return false;
    }
    // Reads the server's current resources without having it probe the outputs anew.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) {
        why = "the outputs of " + displayName + " cannot be read";
        return false;
    }
    readSetUp(display, resources, noted);
    XRRFreeScreenResources(resources);
    return true;
}

// The set-back, inside the caller's grab. With a keeper, the shared note decides first whether
// this keeper sets back at all, and is left by it as restore says.
void restoreGrabbed(Display* display, const desktopnote::NoteGrab& grab, const desktopplan::Note& note,
                    const desktopkeeper::KeeperId* keeper, Turn turn, Restored& result)
{
    const Window root = DefaultRootWindow(display);
    desktopplan::SharedNote shared;
    // Only a keeper reads the shared note; where read finds none or refuses it, this keeper sets
    // the display back on its own.
    const bool isShared = keeper && grab.read(shared);
    // Another keeper that still runs holds the note: this one leaves it, the dead keepers leave
    // with it, and nothing is set back, so the run that ends last does the set-back.
    if (isShared && !desktopplan::otherKeepers(shared, *keeper, &desktopkeeper::stillRunning).empty()) {
        result.outcome = Restored::LeftToAnother;
        desktopplan::leaveKeepers(shared, *keeper, &desktopkeeper::stillRunning);
        grab.write(shared);
        return;
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) {
        result.outcome = Restored::Failed;
        result.cause = "its set-up cannot be read";
    } else {
        DisplaySetUp now;
        readSetUp(display, resources, now);
        const desktopplan::SetBackPlan plan = desktopplan::planSetBack(note, now);
        // Named by the output they drive now, or drove when noted.
        for (desktopplan::XId crtc : plan.leftAsSet) {
            std::string name = "a CRTC";
            for (const CrtcSetUp& c : note.setUp.crtcs)
                if (c.crtc == crtc && !c.outputs.empty())
                    name = crtcName(c, now);
            for (const CrtcSetUp& c : now.crtcs)
                if (c.crtc == crtc && !c.outputs.empty())
                    name = crtcName(c, now);
            result.leftAsSet.push_back(name);
        }
        // An empty plan means nothing differs from the note; the screen's size is still told where
        // it is not the noted one.
        if (plan.empty()) {
            result.outcome = Restored::AlreadyBack;
            if (now.width != result.width || now.height != result.height) {
                result.screenWidth = now.width;
                result.screenHeight = now.height;
            }
        } else {
            // The noted set-up goes along with the requests, so a new screen size keeps the noted
            // density in millimetres.
            Requests requests{display, resources, root, note.setUp};
            result.outcome = setBack(requests, plan, now, result) ? Restored::SetBack : Restored::Failed;
        }
        XRRFreeScreenResources(resources);
    }
    // After a failed check the keeper stays among the note's keepers, so the note outlives the
    // failure; at Turn::Last it leaves whatever the outcome.
    const bool back = result.outcome == Restored::AlreadyBack || result.outcome == Restored::SetBack;
    if (isShared && (back || turn == Turn::Last)) {
        desktopplan::leaveKeepers(shared, *keeper, &desktopkeeper::stillRunning);
        grab.write(shared);
    }
}

Restored restoreOn(const std::string& displayName, const desktopplan::Note& note,
                   const desktopkeeper::KeeperId* keeper, Turn turn)
{
    // The noted size is set before the connection is opened, so even an Unreachable result carries
    // its size into the words.
    Restored result;
    result.width = note.setUp.width;
    result.height = note.setUp.height;
    Display* display = openDisplay(displayName, result.cause);
    if (!display)
        return result;
    {
        // The inner block ends the grab (ungrab and sync) before the connection closes.
        const desktopnote::NoteGrab grab(display);
        restoreGrabbed(display, grab, note, keeper, turn, result);
    }
    XCloseDisplay(display);
    return result;
}

} // namespace

bool note(const std::string& displayName, DisplaySetUp& noted, std::string& why)
{
    // A plain read, with no grab and no shared note; the connection lasts only for that read.
    Display* display = openDisplay(displayName, why);
    if (!display)
        return false;
    const bool read = readDisplay(display, displayName, noted, why);
    XCloseDisplay(display);
    return read;
}

bool noteShared(const std::string& displayName, const desktopkeeper::KeeperId& keeper, DisplaySetUp& noted,
                std::string& why)
{
    Display* display = openDisplay(displayName, why);
    if (!display)
        return false;
    bool read = false;
    {
        const desktopnote::NoteGrab grab(display);
        desktopplan::SharedNote shared;
        // A still-running keeper's note holds the user's set-up, which the display may not show
        // now while its program is in full screen; the dead keepers are dropped from it first.
        if (grab.read(shared) && !desktopplan::otherKeepers(shared, keeper, &desktopkeeper::stillRunning).empty()) {
            desktopplan::leaveKeepers(shared, keeper, &desktopkeeper::stillRunning);
            noted = shared.setUp;
            read = true;
        } else if (readDisplay(display, displayName, noted, why)) {
            shared = {};
            shared.setUp = noted;
            read = true;
        }
        // Only a set-up that was read is written; where both ways fail, the property is left as it
        // was found.
        if (read) {
            shared.keepers.push_back(keeper);
            grab.write(shared);
        }
    }
    XCloseDisplay(display);
    return read;
}

Restored restore(const std::string& displayName, const desktopplan::Note& note)
{
    // Without a keeper the shared note is never read or written, and the turn has no effect.
    return restoreOn(displayName, note, nullptr, Turn::Check);
}

Restored restore(const std::string& displayName, const desktopplan::Note& note, const desktopkeeper::KeeperId& keeper,
                 Turn turn)
{
    return restoreOn(displayName, note, &keeper, turn);
}

// -- the words --------------------------------------------------------------------------------

std::string words(const Restored& restored)
{
    // For example, AlreadyBack at 1024 x 768 with leftAsSet DUMMY1 and DUMMY2 and the screen at
    // 1280 x 1024 gives "the display at its 1024 x 768 again; DUMMY1, DUMMY2 left as set since;
    // the screen 1280 x 1024".
    const std::string size = sizeWords(restored.width, restored.height);
    std::string text;
    switch (restored.outcome) {
    case Restored::AlreadyBack:
        text = "the display at its " + size + " again";
        break;
    case Restored::SetBack:
        text = "the display's " + size + " set back";
        break;
    case Restored::Unreachable:
    case Restored::Failed:
        text = "the display's " + size + " not set back (" + restored.cause + ")";
        break;
    case Restored::LeftToAnother:
        text = "the display's " + size + " left to another run of the program on it to set back";
        break;
    }
    for (std::size_t i = 0; i < restored.standIns.size(); ++i)
        text += (i == 0 ? " but for " : "; ") + restored.standIns[i];
    for (std::size_t i = 0; i < restored.leftAsSet.size(); ++i)
        text += (i == 0 ? "; " : ", ") + restored.leftAsSet[i];
    if (!restored.leftAsSet.empty())
        text += " left as set since";
    // screenWidth stays 0 unless the screen ends up other than noted.
    if (restored.screenWidth > 0)
        text += "; the screen " + sizeWords(restored.screenWidth, restored.screenHeight);
    return text;
}

void onDisplayLost(void (*lost)())
{
    // Stored for loseDisplay, the IO error handler installed by takeXErrors.
    displayLost = lost;
}

} // namespace desktopmodes
} // namespace platform
