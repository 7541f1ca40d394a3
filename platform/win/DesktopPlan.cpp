#include "platform/win/DesktopPlan.h"

#include <algorithm>
#include <cstdio>

namespace platform {
namespace desktopplan {

namespace {

// RandR's quarter turns.
constexpr unsigned kTurnedLeft = 2;
constexpr unsigned kTurnedRight = 8;

// Only the two quarter-turn bits are tested; any other bit in rotation leaves width and height in
// place.
bool quarterTurned(unsigned rotation)
{
    return (rotation & (kTurnedLeft | kTurnedRight)) != 0;
}

const CrtcSetUp* findCrtc(const std::vector<CrtcSetUp>& crtcs, XId crtc)
{
    for (const CrtcSetUp& c : crtcs)
        if (c.crtc == crtc)
            return &c;
    return nullptr;
}

const OutputSetUp* findOutput(const std::vector<OutputSetUp>& outputs, XId output)
{
    for (const OutputSetUp& o : outputs)
        if (o.output == output)
            return &o;
    return nullptr;
}

bool holds(const std::vector<XId>& ids, XId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A noted CRTC as the set-back wants it now: its stand-in where its mode no longer exists for
// its output (the server lists it no more), else as noted.
CrtcSetUp wanted(const Note& note, const CrtcSetUp& noted, const std::vector<OutputSetUp>& now)
{
    const CrtcSetUp* standIn = findCrtc(note.standIns, noted.crtc);
    if (!standIn || !noted.on() || noted.outputs.empty())
        return noted;
    const OutputSetUp* output = findOutput(now, noted.outputs.front());
    const bool exists = output && std::any_of(output->modes.begin(), output->modes.end(),
                                              [&](const ModeSize& m) { return m.mode == noted.mode.mode; });
    return exists ? noted : *standIn;
}

} // namespace

// Example: a 1920x1080 mode with rotation 2 spans 1080 across and 1920 down.
int CrtcSetUp::spanX() const
{
    return quarterTurned(rotation) ? mode.height : mode.width;
}

int CrtcSetUp::spanY() const
{
    return quarterTurned(rotation) ? mode.width : mode.height;
}

// An exact match wins over a CRTC merely holding the middle. Example: area 0,0 1920x1080 has its
// middle at 960,540. A 1920x1080 CRTC at 0,0 and a 1280x1024 mirror at 0,0 both hold it, but only
// the first is returned. Ranges are half-open, so a CRTC that starts exactly at the middle holds
// it and one that ends there does not.
std::vector<XId> crtcsShowing(const DisplaySetUp& setUp, const Area& area)
{
    std::vector<XId> exact;
    std::vector<XId> middle;
    const int midX = area.x + area.width / 2;
    const int midY = area.y + area.height / 2;
    for (const CrtcSetUp& c : setUp.crtcs) {
        if (!c.on())
            continue;
        if (c.x == area.x && c.y == area.y && c.spanX() == area.width && c.spanY() == area.height)
            exact.push_back(c.crtc);
        if (midX >= c.x && midX < c.x + c.spanX() && midY >= c.y && midY < c.y + c.spanY())
            middle.push_back(c.crtc);
    }
    // An exact CRTC is also pushed into middle, so exact is never larger than middle.
    return exact.empty() ? middle : exact;
}

void keepStandIn(Note& note, const CrtcSetUp& given)
{
    for (CrtcSetUp& kept : note.standIns) {
        if (kept.crtc == given.crtc) {
            kept = given;
            return;
        }
    }
    note.standIns.push_back(given);
}

SetBackPlan planSetBack(const Note& note, const DisplaySetUp& now)
{
    const DisplaySetUp& noted = note.setUp;
    SetBackPlan plan;
    // Each CRTC as it is once the plan is carried out, for the screen that must hold them.
    std::vector<CrtcSetUp> after;
    for (const CrtcSetUp& notedCrtc : noted.crtcs) {
        const CrtcSetUp* have = findCrtc(now.crtcs, notedCrtc.crtc);
        // Not the program's: never touched. It is reported only where it differs from the note.
        // Its present state still goes into after, so the screen keeps holding it. One gone from
        // now is neither reported nor held.
        if (!note.program.empty() && !holds(note.program, notedCrtc.crtc)) {
            if (have) {
                if (!(*have == notedCrtc))
                    plan.leftAsSet.push_back(notedCrtc.crtc);
                after.push_back(*have);
            }
            continue;
        }
        const CrtcSetUp want = wanted(note, notedCrtc, now.outputs);
        after.push_back(want);
        // operator== compares mode ids, not sizes, so a CRTC already as wanted gives no step at
        // all.
        if (have && *have == want)
            continue;
        // A differing CRTC is first switched off, then set again after the resize. So at no step
        // does it have to fit both the old screen size and the new one.
        if (have && have->on())
            plan.switchOff.push_back(want.crtc);
        // One noted off needs only the switch-off.
        if (want.on())
            plan.setAsNoted.push_back(want);
    }
    plan.width = plan.leftAsSet.empty() ? noted.width : 0;
    plan.height = plan.leftAsSet.empty() ? noted.height : 0;
    for (const CrtcSetUp& c : after)
        if (c.on())
            sizeToHold(c, plan.width, plan.height);
    // Every CRTC off afterwards leaves 0, and the noted size is taken instead.
    if (plan.width == 0 || plan.height == 0) {
        plan.width = noted.width;
        plan.height = noted.height;
    }
    // A screen already at that size gets no resize step.
    plan.resize = now.width != plan.width || now.height != plan.height;
    return plan;
}

std::vector<ModeSize> fallbackModes(const CrtcSetUp& refused, const CrtcSetUp* before,
                                    const std::vector<OutputSetUp>& outputs)
{
    std::vector<ModeSize> modes;
    auto add = [&](const ModeSize& mode) {
        // Mode 0, the refused id and repeats are skipped. A repeat is judged on id, width and
        // height together.
        if (mode.mode == 0 || mode.mode == refused.mode.mode)
            return;
        if (std::find(modes.begin(), modes.end(), mode) == modes.end())
            modes.push_back(mode);
    };
    // Only the refused CRTC's first output is consulted for preferred and listed modes.
    const OutputSetUp* output = refused.outputs.empty() ? nullptr : findOutput(outputs, refused.outputs.front());
    if (output)
        add(output->preferred);
    if (before)
        add(before->mode);
    if (output)
        for (const ModeSize& mode : output->modes)
            add(mode);
    return modes;
}

void sizeToHold(const CrtcSetUp& crtc, int& width, int& height)
{
    width = std::max(width, crtc.x + crtc.spanX());
    height = std::max(height, crtc.y + crtc.spanY());
}

std::string outputName(const std::vector<OutputSetUp>& outputs, XId output)
{
    const OutputSetUp* o = findOutput(outputs, output);
    if (o && !o->name.empty())
        return o->name;
    // Wide enough for "output 0x" and every hex digit of a 64-bit id.
    char text[40];
    std::snprintf(text, sizeof text, "output 0x%lx", output);
    return text;
}

// -- carrying a plan out ------------------------------------------------------------------------

namespace {

// Sets each CRTC of ids back as it was in now (on): what a refused step had switched off.
void rollBack(const std::vector<XId>& ids, const DisplaySetUp& now, const MakeRequest& make)
{
    // Each CRTC goes back to its state in now, which is from before carryOut began. Refusals here
    // are not checked.
    for (XId id : ids) {
        if (const CrtcSetUp* was = findCrtc(now.crtcs, id)) {
            Request request;
            request.crtc = *was;
            make(request);
        }
    }
}

// A noted mode refused: the first fallback the server takes, the screen grown for it where it
// needs to be. True, with the stand-in kept in done, when one was set.
bool standIn(const CrtcSetUp& refused, int refusal, const DisplaySetUp& now, const MakeRequest& make,
             CarriedOut& done)
{
    const CrtcSetUp* before = findCrtc(now.crtcs, refused.crtc);
    // A CRTC that was off before offers no mode of its own to fall back on.
    if (before && !before->on())
        before = nullptr;
    const OutputSetUp* output = refused.outputs.empty() ? nullptr : findOutput(now.outputs, refused.outputs.front());
    for (const ModeSize& mode : fallbackModes(refused, before, now.outputs)) {
        CrtcSetUp attempt = refused;
        attempt.mode = mode;
        Request screen;
        screen.kind = Request::Screen;
        screen.width = done.width;
        screen.height = done.height;
        // The screen only grows here, never shrinks. A fallback that fits the present size needs
        // no screen request.
        sizeToHold(attempt, screen.width, screen.height);
        if (screen.width != done.width || screen.height != done.height) {
            // A refused larger screen skips this fallback; the next one may fit without it.
            if (make(screen) != 0)
                continue;
            // done's size follows each growth, so later fallbacks and the caller start from it.
            done.width = screen.width;
            done.height = screen.height;
        }
        Request set;
        set.crtc = attempt;
        if (make(set) != 0)
            continue;
        StandIn given;
        given.given = attempt;
        given.refusal = refusal;
        // Preferred is tested first, so a mode that is both the preferred one and the one before
        // counts as Preferred.
        given.kind = output && output->preferred.mode == mode.mode ? StandIn::Preferred
                     : before && before->mode.mode == mode.mode    ? StandIn::Before
                                                                   : StandIn::Listed;
        done.standIns.push_back(given);
        return true;
    }
    return false;
}

} // namespace

CarriedOut carryOut(const SetBackPlan& plan, const DisplaySetUp& now, const MakeRequest& make)
{
    CarriedOut done;
    // Without a resize, the size reported stays the one the display has now.
    done.width = now.width;
    done.height = now.height;
    std::vector<XId> switchedOff;
    for (XId crtc : plan.switchOff) {
        Request off;
        off.crtc.crtc = crtc;
        // The refused CRTC itself was not switched off. Only those before it are turned back on.
        if (const int refusal = make(off)) {
            done.refused = CarriedOut::SwitchOff;
            done.refusal = refusal;
            rollBack(switchedOff, now, make);
            return done;
        }
        switchedOff.push_back(crtc);
    }
    // The resize comes only after every switch-off, so no CRTC still on can lie outside the new
    // size.
    if (plan.resize) {
        Request screen;
        screen.kind = Request::Screen;
        screen.width = plan.width;
        screen.height = plan.height;
        if (const int refusal = make(screen)) {
            done.refused = CarriedOut::Screen;
            done.refusal = refusal;
            // On a refused size the screen is still at now's, so the switched-off CRTCs fit again
            // as they were.
            rollBack(switchedOff, now, make);
            return done;
        }
        done.width = plan.width;
        done.height = plan.height;
    }
    for (const CrtcSetUp& c : plan.setAsNoted) {
        Request set;
        set.crtc = c;
        const int refusal = make(set);
        if (refusal == 0 || standIn(c, refusal, now, make, done))
            continue;
        // The remaining sets still go on. With several CRTCs refused every mode, refusal holds the
        // last one's.
        done.refused = CarriedOut::EveryMode;
        done.refusal = refusal;
    }
    return done;
}

} // namespace desktopplan
} // namespace platform
