// What it takes to set a noted display set-up back, decided over plain values: which CRTCs are
// the program's, which of them are switched off first, the size the screen takes, which are set
// as noted, the modes an output falls back on when its own is refused, and the order of the
// requests with what a refusal of each leaves.
#include "platform/win/DesktopModes.h"
#include "platform/win/DesktopPlan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace platform::desktopplan;

namespace {

// The CRTC and output ids are plain values here; crtc() drives kOutA unless told otherwise, so
// kOutB marks the second monitor in every case below.
constexpr XId kCrtcA = 0x40;
constexpr XId kCrtcB = 0x41;
constexpr XId kOutA = 0x4e;
constexpr XId kOutB = 0x4f;
// Each ModeSize gives a mode id, then width and height; kOff marks a CRTC switched off throughout,
// and crtc() gives such a CRTC no outputs.
const ModeSize kDesk{0x5e, 1024, 768};
const ModeSize kMiddle{0x62, 800, 600};
const ModeSize kSmall{0x64, 640, 480};
const ModeSize kOff{};

// Builds one CRTC at (x, y), driving kOutA and unturned unless told otherwise. Outputs are dropped
// when the mode is kOff, so a switched-off CRTC never lists an output however a case builds it.
CrtcSetUp crtc(XId id, ModeSize mode, int x = 0, int y = 0, std::vector<XId> outputs = {kOutA},
               unsigned rotation = kUnturned)
{
    CrtcSetUp c;
    c.crtc = id;
    c.mode = mode;
    c.x = x;
    c.y = y;
    c.rotation = rotation;
    c.outputs = mode.mode ? outputs : std::vector<XId>{};
    return c;
}

// Gathers a screen size and its CRTCs. The outputs stay empty, so a test that needs fallback modes
// fills DisplaySetUp::outputs itself.
DisplaySetUp display(int width, int height, std::vector<CrtcSetUp> crtcs)
{
    DisplaySetUp d;
    d.width = width;
    d.height = height;
    d.crtcs = std::move(crtcs);
    return d;
}

// An empty program list stands for no CRTC found showing the window; planSetBack then takes every
// CRTC as the program's, as the case "not known which is the program's" shows.
Note note(DisplaySetUp setUp, std::vector<XId> program = {}, std::vector<CrtcSetUp> standIns = {})
{
    Note n;
    n.setUp = std::move(setUp);
    n.program = std::move(program);
    n.standIns = std::move(standIns);
    return n;
}

// Reduces a plan's CRTC set-ups to their ids, in order, so expectations can be written as id
// lists.
std::vector<XId> ids(const std::vector<CrtcSetUp>& crtcs)
{
    std::vector<XId> out;
    for (const CrtcSetUp& c : crtcs)
        out.push_back(c.crtc);
    return out;
}

} // namespace

// Each CRTC of the program's that differs is switched off before the screen takes its size,
// then set as noted; one as noted is not touched. The program's CRTC (the one that showed its
// window when noted; none named: every CRTC) is set back whoever changed it; another the user
// changed since is left as the user has it, and the screen then takes the size that holds what
// is on after the set-back.
TEST(DesktopPlan, OnlyWhatTheProgramChangedIsSwitchedOffResizedAndSetAsNoted)
{
    // The single-monitor desktop most cases note: kCrtcA at 1024 x 768 in the corner, kCrtcB off.
    const DisplaySetUp desk = display(1024, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kOff)});
    // kCrtcB sits at x 1024 beside kCrtcA, so the screen is 1024 + 800 = 1824 wide and 768 high,
    // the taller of the two.
    const DisplaySetUp twoDesks =
        display(1824, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kMiddle, 1024, 0, {kOutB})});
    // One row per situation: the noted set-up, whose CRTCs the program holds, the set-up found
    // now, and every field the plan should come out with.
    struct Case {
        const char* what;
        DisplaySetUp noted;
        std::vector<XId> program;
        DisplaySetUp now;
        std::vector<XId> switchOff;
        bool resize;
        int width;
        int height;
        std::vector<XId> setAsNoted;
        std::vector<XId> leftAsSet;
    };
    // Traced for "a monitor turned on beside the program's": kCrtcA differs, so it is switched off
    // and set back at 1024 x 768. kCrtcB stays at x 640 with 800 wide, so the width is 640 + 800 =
    // 1440 and the height is the larger of 768 and 600, which is 768. In "the user's monitor at
    // another mode", kCrtcA left at 800 x 600 gives the height 600. kCrtcB set back at x 1024
    // gives 1024 + 800 = 1824.
    const Case cases[] = {
        {"the desktop as noted", desk, {}, desk, {}, false, 1024, 768, {}, {}},
        {"the program's smaller mode, the screen with it", desk, {},
         display(640, 480, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kOff)}), {kCrtcA}, true, 1024, 768, {kCrtcA}, {}},
        {"the program's mode on a screen kept at its size", desk, {},
         display(1024, 768, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kOff)}), {kCrtcA}, false, 1024, 768, {kCrtcA}, {}},
        {"the same mode driving another output", desk, {},
         display(1024, 768, {crtc(kCrtcA, kDesk, 0, 0, {kOutB}), crtc(kCrtcB, kOff)}), {kCrtcA}, false, 1024, 768,
         {kCrtcA}, {}},
        {"the same mode elsewhere", desk, {}, display(1024, 768, {crtc(kCrtcA, kDesk, 0, 10), crtc(kCrtcB, kOff)}),
         {kCrtcA}, false, 1024, 768, {kCrtcA}, {}},
        {"the same mode turned", desk, {},
         display(768, 1024, {crtc(kCrtcA, kDesk, 0, 0, {kOutA}, 2), crtc(kCrtcB, kOff)}), {kCrtcA}, true, 1024, 768,
         {kCrtcA}, {}},
        {"noted on, off now: only set", desk, {}, display(1024, 768, {crtc(kCrtcA, kOff), crtc(kCrtcB, kOff)}), {},
         false, 1024, 768, {kCrtcA}, {}},
        {"noted off, on now: only switched off", desk, {},
         display(1024, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kSmall, 0, 0, {kOutB})}), {kCrtcB}, false, 1024, 768,
         {}, {}},
        {"a screen grown alone", desk, {}, display(1280, 1024, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kOff)}), {}, true,
         1024, 768, {}, {}},
        {"a screen taller alone", desk, {}, display(1024, 800, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kOff)}), {}, true,
         1024, 768, {}, {}},
        {"a monitor turned on beside the program's", desk, {kCrtcA},
         display(1440, 600, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kMiddle, 640, 0, {kOutB})}), {kCrtcA}, true, 1440,
         768, {kCrtcA}, {kCrtcB}},
        {"a monitor turned on, the program's already back", desk, {kCrtcA},
         display(1824, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kMiddle, 1024, 0, {kOutB})}), {}, false, 1824, 768,
         {}, {kCrtcB}},
        {"not known which is the program's: every CRTC", desk, {},
         display(1440, 600, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kMiddle, 640, 0, {kOutB})}), {kCrtcA, kCrtcB}, true,
         1024, 768, {kCrtcA}, {}},
        {"the user's mode on the program's own output", desk, {kCrtcA},
         display(800, 600, {crtc(kCrtcA, kMiddle), crtc(kCrtcB, kOff)}), {kCrtcA}, true, 1024, 768, {kCrtcA}, {}},
        {"the second monitor turned off by the user", twoDesks, {kCrtcA},
         display(640, 480, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kOff)}), {kCrtcA}, true, 1024, 768, {kCrtcA},
         {kCrtcB}},
        {"the program on the second monitor", twoDesks, {kCrtcB},
         display(1664, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kSmall, 1024, 0, {kOutB})}), {kCrtcB}, true, 1824, 768,
         {kCrtcB}, {}},
        {"the user's monitor at another mode", twoDesks, {kCrtcB},
         display(1664, 768, {crtc(kCrtcA, kMiddle), crtc(kCrtcB, kSmall, 1024, 0, {kOutB})}), {kCrtcB}, true, 1824,
         600, {kCrtcB}, {kCrtcA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // planSetBack is given only the note and the current set-up, so every case here is decided
        // without asking a server.
        const SetBackPlan plan = planSetBack(note(c.noted, c.program), c.now);
        EXPECT_EQ(plan.switchOff, c.switchOff);
        EXPECT_EQ(plan.resize, c.resize);
        // The width and height are reported even where no resize is planned. "A monitor turned on,
        // the program's already back" expects the current 1824 x 768.
        EXPECT_EQ(plan.width, c.width);
        EXPECT_EQ(plan.height, c.height);
        EXPECT_EQ(ids(plan.setAsNoted), c.setAsNoted);
        EXPECT_EQ(plan.leftAsSet, c.leftAsSet);
        // A plan counts as empty only when nothing is switched off, resized or set. A leftAsSet
        // list or a reported size alone still leaves it empty.
        EXPECT_EQ(plan.empty(), c.switchOff.empty() && !c.resize && c.setAsNoted.empty());
        // ids() compared only which CRTCs are set. This loop matches each set CRTC to its noted
        // entry by id and checks it is the same, outputs included.
        for (const CrtcSetUp& set : plan.setAsNoted)
            for (const CrtcSetUp& noted : c.noted.crtcs) {
                if (noted.crtc == set.crtc) {
                    EXPECT_TRUE(set == noted) << "set as noted, with its outputs";
                }
            }
    }
}


// A wide desktop that differs in height alone, as 1920 x 1200 against a program's 1920 x 1080.
TEST(DesktopPlan, TheScreenTakesItsNotedHeightWhereOnlyTheHeightDiffers)
{
    // Both modes are 1920 wide. Only the height tells the screens apart, so the plan has to resize
    // to 1200 high even though the width already matches.
    const ModeSize tall{0x70, 1920, 1200};
    const ModeSize wide{0x71, 1920, 1080};
    const SetBackPlan plan = planSetBack(note(display(1920, 1200, {crtc(kCrtcA, tall)})),
                                         display(1920, 1080, {crtc(kCrtcA, wide)}));
    EXPECT_TRUE(plan.resize);
    EXPECT_EQ(plan.height, 1200);
}

TEST(DesktopPlan, TheProgramsCrtcIsTheOneThatShowsItsWindow)
{
    // The third CRTC is off. It has no place on the screen, so no area below should ever find it.
    const DisplaySetUp two =
        display(1824, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kMiddle, 1024, 0, {kOutB}), crtc(0x42, kOff)});
    // Both CRTCs show the same 1024 x 768 at the corner, so an area matching those bounds finds
    // both.
    const DisplaySetUp cloned = display(1024, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kDesk, 0, 0, {kOutB})});
    // Two outputs from one corner, one smaller: both hold the middle of either one's bounds.
    const DisplaySetUp overlapping =
        display(1024, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kMiddle, 0, 0, {kOutB})});
    // setUp is a reference to the set-ups above, which outlive the rows.
    struct Case {
        const char* what;
        const DisplaySetUp& setUp;
        Area area;
        std::vector<XId> crtcs;
    };
    // "A place that matches none": the middle of {1000, 0, 200, 100} is at x 1100, y 50. That lies
    // in kCrtcB's 1024 to 1824, not in kCrtcA's 0 to 1024. In the overlapping set-up both CRTCs
    // hold the middle, and the one whose bounds equal the area is the only one returned.
    const Case cases[] = {
        {"the first", two, {0, 0, 1024, 768}, {kCrtcA}},
        {"the second", two, {1024, 0, 800, 600}, {kCrtcB}},
        {"a place that matches none: the one that holds its middle", two, {1000, 0, 200, 100}, {kCrtcB}},
        {"nowhere", two, {3000, 0, 640, 480}, {}},
        {"cloned outputs", cloned, {0, 0, 1024, 768}, {kCrtcA, kCrtcB}},
        {"overlapping outputs: the one whose bounds match, the smaller", overlapping, {0, 0, 800, 600}, {kCrtcB}},
        {"overlapping outputs: the one whose bounds match, the larger", overlapping, {0, 0, 1024, 768}, {kCrtcA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crtcsShowing(c.setUp, c.area), c.crtcs);
    }
}

// A stand-in given for a mode that no longer exists is what the note holds from then on; where
// the mode is there again, the noted one is set.
TEST(DesktopPlan, AStandInForAModeThatIsGoneCountsAsBack)
{
    // A mode id that no output lists. The noted set-up uses it, so it cannot be set as noted.
    const ModeSize gone{0x99, 1000, 700};
    const DisplaySetUp noted = display(1000, 700, {crtc(kCrtcA, gone)});
    const CrtcSetUp given = crtc(kCrtcA, kDesk);
    DisplaySetUp now = display(1024, 768, {given});
    // kOutA prefers kDesk and lists three modes, none of them gone.
    now.outputs = {{kOutA, "DUMMY0", kDesk, {kDesk, kMiddle, kSmall}}};
    Note kept = note(noted, {kCrtcA});
    keepStandIn(kept, crtc(kCrtcA, kMiddle));
    keepStandIn(kept, given);
    ASSERT_EQ(kept.standIns.size(), 1u) << "one stand-in a CRTC, the last";
    EXPECT_TRUE(planSetBack(kept, now).empty());

    DisplaySetUp small = display(640, 480, {crtc(kCrtcA, kSmall)});
    small.outputs = now.outputs;
    const SetBackPlan again = planSetBack(kept, small);
    EXPECT_EQ(ids(again.setAsNoted), std::vector<XId>{kCrtcA});
    EXPECT_EQ(again.setAsNoted[0].mode, kDesk);
    EXPECT_EQ(again.width, 1024) << "the screen holds the stand-in";

    now.outputs[0].modes.push_back(gone);
    const SetBackPlan back = planSetBack(kept, now);
    ASSERT_EQ(ids(back.setAsNoted), std::vector<XId>{kCrtcA});
    EXPECT_EQ(back.setAsNoted[0].mode, gone);
    EXPECT_TRUE(planSetBack(note(noted, {kCrtcA}), now).resize) << "no stand-in given: the noted size";
}

// Two outputs: the one the program changed is set back, the other, as noted, is not touched.
TEST(DesktopPlan, AnOutputAsNotedIsLeftAlone)
{
    // Both CRTCs at 1024 x 768 side by side on a 2048-wide screen. Only kCrtcA is changed below,
    // so the screen size and kCrtcB stay untouched.
    const DisplaySetUp noted = display(2048, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kDesk, 1024, 0, {kOutB})});
    const DisplaySetUp now = display(2048, 768, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kDesk, 1024, 0, {kOutB})});
    const SetBackPlan plan = planSetBack(note(noted), now);
    EXPECT_EQ(plan.switchOff, std::vector<XId>{kCrtcA});
    EXPECT_FALSE(plan.resize);
    EXPECT_EQ(ids(plan.setAsNoted), std::vector<XId>{kCrtcA});
}

TEST(DesktopPlan, ARefusedModeFallsBackOnThePreferredThenTheModeBeforeThenEveryListedOne)
{
    // kOutA prefers kDesk and lists three modes. kOutB has no preferred mode, and it lists 800 x
    // 600 before 640 x 480.
    std::vector<OutputSetUp> outputs{{kOutA, "DUMMY0", kDesk, {kDesk, kMiddle, kSmall}},
                                     {kOutB, "DUMMY1", kOff, {kMiddle, kSmall}}};
    const CrtcSetUp refused = crtc(kCrtcA, ModeSize{0x99, 1000, 700});
    const CrtcSetUp before = crtc(kCrtcA, kSmall);
    const CrtcSetUp beforeAtPreferred = crtc(kCrtcA, kDesk);
    struct Case {
        const char* what;
        // before is a pointer, and nullptr stands for a CRTC that was off before.
        const CrtcSetUp& refused;
        const CrtcSetUp* before;
        std::vector<ModeSize> tried;
    };
    const CrtcSetUp refusedPreferred = crtc(kCrtcA, kDesk);
    const CrtcSetUp noOutput = crtc(kCrtcA, ModeSize{0x99, 1000, 700}, 0, 0, {});
    const CrtcSetUp noPreferred = crtc(kCrtcB, ModeSize{0x99, 1000, 700}, 0, 0, {kOutB});
    // Traced for the first row: the refused 1000 x 700 is on kOutA, so the preferred kDesk is
    // tried first, then the mode before, kSmall, then the listed kMiddle. No mode is tried twice:
    // where the mode before is the preferred one it is not repeated, and a refused preferred mode
    // is skipped. With no output to ask, only the mode before is left.
    const Case cases[] = {
        {"preferred, then the mode before, then the rest listed", refused, &before, {kDesk, kSmall, kMiddle}},
        {"the mode before was the preferred", refused, &beforeAtPreferred, {kDesk, kMiddle, kSmall}},
        {"off before", refused, nullptr, {kDesk, kMiddle, kSmall}},
        {"the preferred is the refused one", refusedPreferred, &before, {kSmall, kMiddle}},
        {"no output to ask", noOutput, &before, {kSmall}},
        {"no preferred mode, off before: the listed ones", noPreferred, nullptr, {kMiddle, kSmall}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fallbackModes(c.refused, c.before, outputs), c.tried);
    }
}

namespace {

// The requests a set-back makes, in words, the server's refusals given by those words.
struct Server {
    // Request texts as said() words them. Each one made that matches an entry here is refused.
    std::vector<std::string> refuses;
    // Every request carryOut makes, in order, refused ones included.
    std::vector<std::string> made;

    // Words a request: a screen size, a switch-off, or a CRTC and its mode size. The CRTC id is
    // printed in hex, so kCrtcA reads "40".
    static std::string said(const Request& r)
    {
        char text[64];
        if (r.kind == Request::Screen)
            std::snprintf(text, sizeof text, "screen %dx%d", r.width, r.height);
        else if (!r.crtc.on())
            std::snprintf(text, sizeof text, "off %lx", r.crtc.crtc);
        else
            std::snprintf(text, sizeof text, "%lx %dx%d", r.crtc.crtc, r.crtc.mode.width, r.crtc.mode.height);
        return text;
    }

    // The callable captures this, so the Server must outlive every call carryOut makes through it.
    // It answers 0 for a request taken and 8 for one listed in refuses.
    MakeRequest maker()
    {
        return [this](const Request& r) {
            made.push_back(said(r));
            for (const std::string& refused : refuses)
                if (refused == made.back())
                    return 8; // BadMatch's code: any refusal
            return 0;
        };
    }
};

} // namespace

// Every request in order, and what a refusal of each leaves: a switch-off or a screen size
// refused switches on again what the set-back had switched off; a noted mode refused gets the
// first fallback the server takes, on a screen grown for it where it needs one.
TEST(DesktopPlan, ARefusedRequestNeverLeavesAnOutputDarkThatItCouldLight)
{
    // Both CRTCs at the program's mode on a shrunk screen, noted side by side.
    const DisplaySetUp noted = display(1824, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kMiddle, 1024, 0, {kOutB})});
    // Both CRTCs differ from the note, at 640 x 480 side by side on a 1280 x 480 screen. So the
    // plan switches both off, grows the screen to 1824 x 768 and sets both.
    DisplaySetUp now = display(1280, 480, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kSmall, 640, 0, {kOutB})});
    // kOutB has no preferred mode, so its fallbacks are the mode before, then what it lists.
    now.outputs = {{kOutA, "DUMMY0", kDesk, {kDesk, kMiddle, kSmall}}, {kOutB, "DUMMY1", kOff, {kMiddle, kSmall}}};
    const SetBackPlan plan = planSetBack(note(noted), now);
    struct Case {
        const char* what;
        std::vector<std::string> refuses;
        std::vector<std::string> made;
        CarriedOut::Refused refused;
        std::vector<StandIn::Kind> standIns;
        int width;
    };
    // "The second switch-off refused": kCrtcA, already off, is set again at its mode before, 640 x
    // 480. Nothing else follows, and the screen stays 1280 wide. Where the screen size is refused,
    // both are set again at 640 x 480. In "every mode refused", kCrtcA tries its preferred 1024 x
    // 768, then 640 x 480 before, then the listed 800 x 600. kCrtcB is still set after that.
    const Case cases[] = {
        {"nothing refused", {}, {"off 40", "off 41", "screen 1824x768", "40 1024x768", "41 800x600"},
         CarriedOut::Nothing, {}, 1824},
        {"the second switch-off refused", {"off 41"}, {"off 40", "off 41", "40 640x480"}, CarriedOut::SwitchOff, {},
         1280},
        {"the first switch-off refused", {"off 40"}, {"off 40"}, CarriedOut::SwitchOff, {}, 1280},
        {"the screen's size refused", {"screen 1824x768"},
         {"off 40", "off 41", "screen 1824x768", "40 640x480", "41 640x480"}, CarriedOut::Screen, {}, 1280},
        {"a noted mode refused, no preferred one: the mode before", {"41 800x600"},
         {"off 40", "off 41", "screen 1824x768", "40 1024x768", "41 800x600", "41 640x480"}, CarriedOut::Nothing,
         {StandIn::Before}, 1824},
        {"the preferred one refused: the mode before", {"40 1024x768"},
         {"off 40", "off 41", "screen 1824x768", "40 1024x768", "40 640x480", "41 800x600"}, CarriedOut::Nothing,
         {StandIn::Before}, 1824},
        {"the noted mode and the mode before refused, nothing else listed", {"41 800x600", "41 640x480"},
         {"off 40", "off 41", "screen 1824x768", "40 1024x768", "41 800x600", "41 640x480"}, CarriedOut::EveryMode,
         {}, 1824},
        {"every mode refused", {"40 1024x768", "40 640x480", "40 800x600"},
         {"off 40", "off 41", "screen 1824x768", "40 1024x768", "40 640x480", "40 800x600", "41 800x600"},
         CarriedOut::EveryMode, {}, 1824},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Server server{c.refuses, {}};
        const CarriedOut done = carryOut(plan, now, server.maker());
        EXPECT_EQ(server.made, c.made);
        EXPECT_EQ(done.refused, c.refused);
        EXPECT_EQ(done.whole(), c.refused == CarriedOut::Nothing);
        std::vector<StandIn::Kind> kinds;
        for (const StandIn& s : done.standIns)
            kinds.push_back(s.kind);
        EXPECT_EQ(kinds, c.standIns);
        // The screen width left behind: 1280 where the size was never asked for or was refused,
        // and 1824 otherwise.
        EXPECT_EQ(done.width, c.width);
    }
}

// A stand-in larger than the screen: the screen grows for it first; the preferred mode, then
// one the server lists where the output has no preferred mode and was off.
TEST(DesktopPlan, AStandInGrowsTheScreenItNeeds)
{
    // The noted mode 0x99 is listed by no output. The screen already has its noted 800 x 600, so
    // no switch-off or resize is planned, only setting kCrtcA.
    const DisplaySetUp noted = display(800, 600, {crtc(kCrtcA, ModeSize{0x99, 800, 600}), crtc(kCrtcB, kOff)});
    DisplaySetUp now = display(800, 600, {crtc(kCrtcA, kOff), crtc(kCrtcB, kOff)});
    // kOutA prefers 1024 x 768, which an 800 x 600 screen cannot hold.
    now.outputs = {{kOutA, "DUMMY0", kDesk, {kDesk, kSmall}}};
    Server server{{"40 800x600"}, {}};
    const CarriedOut done = carryOut(planSetBack(note(noted), now), now, server.maker());
    // After the noted mode is refused, the screen grows to 1024 x 768 before the preferred mode is
    // asked for.
    EXPECT_EQ(server.made, (std::vector<std::string>{"40 800x600", "screen 1024x768", "40 1024x768"}));
    ASSERT_EQ(done.standIns.size(), 1u);
    EXPECT_EQ(done.standIns[0].kind, StandIn::Preferred);
    EXPECT_EQ(done.standIns[0].given.mode, kDesk);
    EXPECT_EQ(done.width, 1024);

    // With no preferred mode and kCrtcA off before, the listed modes are tried in order. kDesk
    // needs the refused screen growth, so 640 x 480 is set instead, and it fits the 800 x 600
    // screen as it stands.
    now.outputs[0].preferred = kOff;
    Server listed{{"40 800x600", "screen 1024x768"}, {}};
    const CarriedOut small = carryOut(planSetBack(note(noted), now), now, listed.maker());
    EXPECT_EQ(listed.made, (std::vector<std::string>{"40 800x600", "screen 1024x768", "40 640x480"}));
    ASSERT_EQ(small.standIns.size(), 1u);
    EXPECT_EQ(small.standIns[0].kind, StandIn::Listed);
    EXPECT_EQ(small.width, 800);
}

// sizeToHold only grows the width and height it is given, so that the CRTC's mode fits at its
// place.
TEST(DesktopPlan, TheScreenHoldsAPlacedAndTurnedMode)
{
    struct Case {
        CrtcSetUp crtc;
        int width;
        int height;
    };
    // At (400, 200), 640 x 480 needs 400 + 640 = 1040 by 200 + 480 = 680. With rotation 8 the 1024
    // x 768 mode stands as 768 x 1024, so the width stays 800 and the height becomes 1024.
    const Case cases[] = {
        {crtc(kCrtcA, kDesk), 1024, 768},
        {crtc(kCrtcA, kSmall), 800, 600}, // fits already
        {crtc(kCrtcA, kSmall, 400, 200), 1040, 680},
        {crtc(kCrtcA, kDesk, 0, 0, {kOutA}, 8), 800, 1024},
    };
    for (const Case& c : cases) {
        int width = 800;
        int height = 600;
        sizeToHold(c.crtc, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(DesktopPlan, TheLineSaysWhatCameBack)
{
    using platform::desktopmodes::Restored;
    Restored r;
    r.width = 1024;
    r.height = 768;
    r.outcome = Restored::AlreadyBack;
    EXPECT_EQ(platform::desktopmodes::words(r), "the display at its 1024 x 768 again");
    r.outcome = Restored::SetBack;
    EXPECT_EQ(platform::desktopmodes::words(r), "the display's 1024 x 768 set back");
    r.standIns = {"DUMMY0, given its preferred 1280 x 1024 as its own mode was refused (BadRRMode)"};
    r.screenWidth = 1280;
    r.screenHeight = 1024;
    EXPECT_EQ(platform::desktopmodes::words(r), "the display's 1024 x 768 set back but for DUMMY0, given its preferred "
                                                "1280 x 1024 as its own mode was refused (BadRRMode); the screen "
                                                "1280 x 1024");
    Restored failed;
    failed.width = 800;
    failed.height = 600;
    failed.outcome = Restored::Failed;
    failed.cause = "the screen's size was refused: BadMatch";
    EXPECT_EQ(platform::desktopmodes::words(failed),
              "the display's 800 x 600 not set back (the screen's size was refused: BadMatch)");
    Restored shared;
    shared.width = 1024;
    shared.height = 768;
    shared.outcome = Restored::SetBack;
    // Outputs left as the user set them are named after the outcome, then the screen size.
    shared.leftAsSet = {"DUMMY1"};
    shared.screenWidth = 1440;
    shared.screenHeight = 768;
    EXPECT_EQ(platform::desktopmodes::words(shared),
              "the display's 1024 x 768 set back; DUMMY1 left as set since; the screen 1440 x 768");
    shared.outcome = Restored::AlreadyBack;
    EXPECT_EQ(platform::desktopmodes::words(shared),
              "the display at its 1024 x 768 again; DUMMY1 left as set since; the screen 1440 x 768");
    // An output listed in the set-up is named by its name. An unlisted one is named by its id in
    // hex.
    EXPECT_EQ(outputName({{kOutA, "DUMMY0", kDesk, {}}}, kOutA), "DUMMY0");
    EXPECT_EQ(outputName({}, kOutB), "output 0x4f");
}
