#include "platform/win/DesktopPlan.h"

#include <algorithm>
#include <cstdio>

namespace platform {
namespace desktopplan {

namespace {

// RandR's quarter turns.
constexpr unsigned kTurnedLeft = 2;
constexpr unsigned kTurnedRight = 8;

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

} // namespace

int CrtcSetUp::spanX() const
{
    return quarterTurned(rotation) ? mode.height : mode.width;
}

int CrtcSetUp::spanY() const
{
    return quarterTurned(rotation) ? mode.width : mode.height;
}

SetBackPlan planSetBack(const DisplaySetUp& noted, const DisplaySetUp& now)
{
    SetBackPlan plan;
    for (const CrtcSetUp& want : noted.crtcs) {
        const CrtcSetUp* have = findCrtc(now.crtcs, want.crtc);
        if (have && *have == want)
            continue;
        if (have && have->on())
            plan.switchOff.push_back(want.crtc);
        if (want.on())
            plan.setAsNoted.push_back(want);
    }
    plan.resize = now.width != noted.width || now.height != noted.height;
    return plan;
}

std::vector<ModeSize> fallbackModes(const CrtcSetUp& refused, const CrtcSetUp* before,
                                    const std::vector<OutputSetUp>& outputs)
{
    std::vector<ModeSize> modes;
    auto add = [&](const ModeSize& mode) {
        if (mode.mode == 0 || mode.mode == refused.mode.mode)
            return;
        if (std::find(modes.begin(), modes.end(), mode) == modes.end())
            modes.push_back(mode);
    };
    if (!refused.outputs.empty()) {
        for (const OutputSetUp& output : outputs)
            if (output.output == refused.outputs.front())
                add(output.preferred);
    }
    if (before)
        add(before->mode);
    return modes;
}

void sizeToHold(const CrtcSetUp& crtc, int& width, int& height)
{
    width = std::max(width, crtc.x + crtc.spanX());
    height = std::max(height, crtc.y + crtc.spanY());
}

std::string outputName(const std::vector<OutputSetUp>& outputs, XId output)
{
    for (const OutputSetUp& o : outputs)
        if (o.output == output && !o.name.empty())
            return o.name;
    char text[40];
    std::snprintf(text, sizeof text, "output 0x%lx", output);
    return text;
}

} // namespace desktopplan
} // namespace platform
