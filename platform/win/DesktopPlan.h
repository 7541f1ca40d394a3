#pragma once

#include <string>
#include <vector>

// The X display's screen set-up as plain values, and what it takes to set a noted one back:
// decided here over plain data, carried out over an X connection by DesktopModes.
namespace platform {
namespace desktopplan {

// X identifiers (CRTCs, outputs, modes) as the server gives them; 0 is none.
using XId = unsigned long;
constexpr unsigned kUnturned = 1; // RandR's rotation "normal"

struct ModeSize {
    XId mode = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ModeSize& other) const
    {
        return mode == other.mode && width == other.width && height == other.height;
    }
};

// One CRTC: its mode (0: switched off), place, turn and the outputs it drives.
struct CrtcSetUp {
    XId crtc = 0;
    ModeSize mode;
    int x = 0;
    int y = 0;
    unsigned rotation = kUnturned;
    std::vector<XId> outputs;

    bool on() const { return mode.mode != 0; }
    // The size it takes on the screen (turned a quarter, width and height swap).
    int spanX() const;
    int spanY() const;
    bool operator==(const CrtcSetUp& other) const
    {
        return crtc == other.crtc && mode.mode == other.mode.mode && x == other.x && y == other.y &&
               rotation == other.rotation && outputs == other.outputs;
    }
};

// An output, for the words of a line and for a mode to fall back on.
struct OutputSetUp {
    XId output = 0;
    std::string name;
    ModeSize preferred; // the server's first preferred mode (0: none)
};

struct DisplaySetUp {
    int width = 0;
    int height = 0;
    int widthMm = 0;
    int heightMm = 0;
    std::vector<CrtcSetUp> crtcs;
    std::vector<OutputSetUp> outputs;
};

// The steps that set noted back over now, in the order they must be made: each CRTC that
// differs and is on is switched off (a CRTC must fit the screen at every step), the screen takes
// its noted size, and each CRTC that differs is set as noted (those noted off stay off). A CRTC
// that is as noted is not touched. Empty when now is the noted set-up.
struct SetBackPlan {
    std::vector<XId> switchOff;
    bool resize = false;
    std::vector<CrtcSetUp> setAsNoted;
    bool empty() const { return switchOff.empty() && !resize && setAsNoted.empty(); }
};
SetBackPlan planSetBack(const DisplaySetUp& noted, const DisplaySetUp& now);

// Where a CRTC refuses its noted mode (the user removed that mode meanwhile), an output must
// never be left switched off: the modes to try in its place, in order: the server's preferred
// mode of its first output, then the mode the CRTC had before the set-back began (before: null
// when it was off or unknown). None repeated, none the refused one.
std::vector<ModeSize> fallbackModes(const CrtcSetUp& refused, const CrtcSetUp* before,
                                    const std::vector<OutputSetUp>& outputs);

// The screen size that holds a CRTC placed at x, y with mode, turned by rotation: at least
// the width and height given.
void sizeToHold(const CrtcSetUp& crtc, int& width, int& height);

// "DUMMY0", or "output 0x4e" for one the set-up does not name.
std::string outputName(const std::vector<OutputSetUp>& outputs, XId output);

} // namespace desktopplan
} // namespace platform
