#pragma once

#include <functional>
#include <string>
#include <vector>

// The X display's screen set-up as plain values, and what it takes to set a noted one back:
// decided and sequenced here over plain data, each request made over an X connection by
// DesktopModes.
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
    ModeSize preferred;          // the server's first preferred mode (0: none)
    std::vector<ModeSize> modes; // every mode the server lists for it, in its order
};

struct DisplaySetUp {
    int width = 0;
    int height = 0;
    int widthMm = 0;
    int heightMm = 0;
    std::vector<CrtcSetUp> crtcs;
    std::vector<OutputSetUp> outputs;
};

// A place on the screen: where the program's window shows (its display's bounds).
struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the keeper holds: the set-up noted before the program's first switch, the CRTCs that
// showed the program's window then (empty: not known, and every CRTC counts as the program's),
// and the modes given in place of noted ones that were refused.
struct Note {
    DisplaySetUp setUp;
    std::vector<XId> program;
    std::vector<CrtcSetUp> standIns;
};

// The CRTCs of setUp that show area: those whose place and size are the area's, else those
// that hold its middle. Empty when none is on there.
std::vector<XId> crtcsShowing(const DisplaySetUp& setUp, const Area& area);

// The stand-in given for a refused mode is kept in the note (replacing an earlier one for its
// CRTC), so that a later check finds it back rather than redoing the whole set-back.
void keepStandIn(Note& note, const CrtcSetUp& given);

// The steps that set the program's CRTCs back over now, in the order they must be made: each
// of its CRTCs that differs and is on is switched off (a CRTC must fit the screen at every
// step), the screen takes its size (width x height), and each that differs is set as noted
// (those noted off stay off). A CRTC as noted is not touched, nor is any other than the
// program's: one the user changed since the note is left as the user has it. Where the
// noted mode no longer exists for its output, the stand-in given for it counts as noted.
// The screen's size: the noted one (grown to hold a stand-in); where the user changed another
// CRTC, the size that holds every CRTC that is on after the set-back, as the user's own
// changes leave it. Empty when nothing differs.
struct SetBackPlan {
    std::vector<XId> switchOff;
    bool resize = false;
    int width = 0;
    int height = 0;
    std::vector<CrtcSetUp> setAsNoted;
    std::vector<XId> leftAsSet; // the CRTCs the user changed since the note
    bool empty() const { return switchOff.empty() && !resize && setAsNoted.empty(); }
};
SetBackPlan planSetBack(const Note& note, const DisplaySetUp& now);

// Where a CRTC refuses its noted mode (the user removed that mode meanwhile), an output must
// never be left switched off: the modes to try in its place, in order: the server's preferred
// mode of its first output, then the mode the CRTC had before the set-back began (before: null
// when it was off or unknown), then every other mode the server lists for that output. None
// repeated, none the refused one.
std::vector<ModeSize> fallbackModes(const CrtcSetUp& refused, const CrtcSetUp* before,
                                    const std::vector<OutputSetUp>& outputs);

// The screen size that holds a CRTC placed at x, y with mode, turned by rotation: at least
// the width and height given.
void sizeToHold(const CrtcSetUp& crtc, int& width, int& height);

// "DUMMY0", or "output 0x4e" for one the set-up does not name.
std::string outputName(const std::vector<OutputSetUp>& outputs, XId output);

// -- carrying a plan out ------------------------------------------------------------------------

// One request of a set-back: a CRTC set (mode 0: switched off), or the screen's size.
struct Request {
    enum Kind { Crtc, Screen };
    Kind kind = Crtc;
    CrtcSetUp crtc;
    int width = 0;
    int height = 0;
};
// Makes a request and waits for the server's word: 0 when made, else why it was refused (an
// X error code, or -1 for a refusal without one).
using MakeRequest = std::function<int(const Request&)>;

struct StandIn {
    enum Kind { Preferred, Before, Listed };
    CrtcSetUp given; // the noted CRTC with the mode set in its place
    Kind kind = Preferred;
    int refusal = 0; // the noted mode's
};

// What carrying a plan out came to. A switch-off or a screen size refused stops it, and what was
// switched off for it goes on again as it was: no output is left dark by a set-back that could
// not finish. A noted mode refused is replaced by the first of its fallbackModes the server
// takes (a larger screen made for it where it needs one); refused every one, the CRTC stays as
// it is and the rest goes on.
struct CarriedOut {
    enum Refused { Nothing, SwitchOff, Screen, EveryMode };
    Refused refused = Nothing;
    int refusal = 0; // the refusal behind it
    std::vector<StandIn> standIns;
    int width = 0; // the screen's size after it
    int height = 0;
    bool whole() const { return refused == Nothing; }
};
CarriedOut carryOut(const SetBackPlan& plan, const DisplaySetUp& now, const MakeRequest& make);

} // namespace desktopplan
} // namespace platform
