// What it takes to set a noted display set-up back, decided over plain values: which CRTCs are
// switched off first, whether the screen takes its noted size, which are set as noted, and the
// modes an output falls back on when its own is refused.
#include "platform/win/DesktopModes.h"
#include "platform/win/DesktopPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::desktopplan;

namespace {

constexpr XId kCrtcA = 0x40;
constexpr XId kCrtcB = 0x41;
constexpr XId kOutA = 0x4e;
constexpr XId kOutB = 0x4f;
const ModeSize kDesk{0x5e, 1024, 768};
const ModeSize kMiddle{0x62, 800, 600};
const ModeSize kSmall{0x64, 640, 480};
const ModeSize kOff{};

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

DisplaySetUp display(int width, int height, std::vector<CrtcSetUp> crtcs)
{
    DisplaySetUp d;
    d.width = width;
    d.height = height;
    d.crtcs = std::move(crtcs);
    return d;
}

std::vector<XId> ids(const std::vector<CrtcSetUp>& crtcs)
{
    std::vector<XId> out;
    for (const CrtcSetUp& c : crtcs)
        out.push_back(c.crtc);
    return out;
}

} // namespace

TEST(DesktopPlan, OnlyWhatDiffersIsSwitchedOffBeforeTheScreenTakesItsSizeAndThenSetAsNoted)
{
    const DisplaySetUp desk = display(1024, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kOff)});
    struct Case {
        const char* what;
        DisplaySetUp now;
        std::vector<XId> switchOff;
        bool resize;
        std::vector<XId> setAsNoted;
    };
    const Case cases[] = {
        {"the desktop as noted", desk, {}, false, {}},
        {"the program's smaller mode, the screen with it", display(640, 480, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kOff)}),
         {kCrtcA}, true, {kCrtcA}},
        {"the program's mode on a screen kept at its size", display(1024, 768, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kOff)}),
         {kCrtcA}, false, {kCrtcA}},
        {"the same mode driving another output", display(1024, 768, {crtc(kCrtcA, kDesk, 0, 0, {kOutB}), crtc(kCrtcB, kOff)}),
         {kCrtcA}, false, {kCrtcA}},
        {"the same mode elsewhere", display(1024, 768, {crtc(kCrtcA, kDesk, 0, 10), crtc(kCrtcB, kOff)}),
         {kCrtcA}, false, {kCrtcA}},
        {"the same mode turned", display(768, 1024, {crtc(kCrtcA, kDesk, 0, 0, {kOutA}, 2), crtc(kCrtcB, kOff)}),
         {kCrtcA}, true, {kCrtcA}},
        {"noted on, off now: only set", display(1024, 768, {crtc(kCrtcA, kOff), crtc(kCrtcB, kOff)}), {}, false, {kCrtcA}},
        {"noted off, on now: only switched off",
         display(1024, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kSmall, 0, 0, {kOutB})}), {kCrtcB}, false, {}},
        {"a screen grown alone", display(1280, 1024, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kOff)}), {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SetBackPlan plan = planSetBack(desk, c.now);
        EXPECT_EQ(plan.switchOff, c.switchOff);
        EXPECT_EQ(plan.resize, c.resize);
        EXPECT_EQ(ids(plan.setAsNoted), c.setAsNoted);
        EXPECT_EQ(plan.empty(), c.switchOff.empty() && !c.resize && c.setAsNoted.empty());
        for (const CrtcSetUp& set : plan.setAsNoted)
            EXPECT_TRUE(set == desk.crtcs[0]) << "set as noted, with its outputs";
    }
}

// Two outputs: the one the program changed is set back, the other, as noted, is not touched.
TEST(DesktopPlan, AnOutputAsNotedIsLeftAlone)
{
    const DisplaySetUp noted = display(2048, 768, {crtc(kCrtcA, kDesk), crtc(kCrtcB, kDesk, 1024, 0, {kOutB})});
    const DisplaySetUp now = display(2048, 768, {crtc(kCrtcA, kSmall), crtc(kCrtcB, kDesk, 1024, 0, {kOutB})});
    const SetBackPlan plan = planSetBack(noted, now);
    EXPECT_EQ(plan.switchOff, std::vector<XId>{kCrtcA});
    EXPECT_FALSE(plan.resize);
    EXPECT_EQ(ids(plan.setAsNoted), std::vector<XId>{kCrtcA});
}

TEST(DesktopPlan, ARefusedModeFallsBackOnThePreferredThenTheModeBefore)
{
    std::vector<OutputSetUp> outputs{{kOutA, "DUMMY0", kDesk}, {kOutB, "DUMMY1", kMiddle}};
    const CrtcSetUp refused = crtc(kCrtcA, ModeSize{0x99, 1000, 700});
    const CrtcSetUp before = crtc(kCrtcA, kSmall);
    const CrtcSetUp beforeAtPreferred = crtc(kCrtcA, kDesk);
    struct Case {
        const char* what;
        const CrtcSetUp& refused;
        const CrtcSetUp* before;
        std::vector<ModeSize> tried;
    };
    const CrtcSetUp refusedPreferred = crtc(kCrtcA, kDesk);
    const CrtcSetUp noOutput = crtc(kCrtcA, ModeSize{0x99, 1000, 700}, 0, 0, {});
    const Case cases[] = {
        {"preferred, then the mode before", refused, &before, {kDesk, kSmall}},
        {"the mode before was the preferred", refused, &beforeAtPreferred, {kDesk}},
        {"off before", refused, nullptr, {kDesk}},
        {"the preferred is the refused one", refusedPreferred, &before, {kSmall}},
        {"no output to ask", noOutput, &before, {kSmall}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fallbackModes(c.refused, c.before, outputs), c.tried);
    }
}

TEST(DesktopPlan, TheScreenHoldsAPlacedAndTurnedMode)
{
    struct Case {
        CrtcSetUp crtc;
        int width;
        int height;
    };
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
    EXPECT_EQ(outputName({{kOutA, "DUMMY0", kDesk}}, kOutA), "DUMMY0");
    EXPECT_EQ(outputName({}, kOutB), "output 0x4f");
}
