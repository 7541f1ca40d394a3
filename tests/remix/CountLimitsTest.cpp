// Numbers in commands that size an array or a loop (fader numbers, x-blur and time-stretch
// copies): past their limits the command is skipped with one line naming its script line; at
// the limit it runs. The cyclotron's particles a frame are held at its particle limit instead.
#include "effects/Effect46.h"
#include "render/EngineContext.h"
#include "tests/remix/CommandFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class CountLimits : public CommandFixture {};

struct Case {
    const char* command; // run from 0 for 1 s, on scene 0 and layer 0
    const char* report;  // the skip line's middle, or null when the command runs
    std::function<int(Remix&)> probe;
    int expected; // what the probe reads after a command that runs
};

} // namespace

TEST_F(CountLimits, OversizedCountsAreSkippedNamingTheirLine)
{
    const auto faderCount = [](Remix&) { return engineContext.getFaders().getSize(); };
    const auto xBlur = [](Remix& r) { return r.getImageContainer(0)->xBlurCount; };
    const auto stretch = [](Remix& r) { return r.getScene(0)->timeStretch; };
    const Case cases[] = {
        {"faderTp ( 2000000000 , 0 , 1 )", "faderTp: no fader 2000000000", faderCount, 0},
        {"faderTo ( 1e9 , 0 , 1 )", "faderTo: no fader 1000000000", faderCount, 0},
        {"faderTp ( 10000 , 0 , 1 )", "faderTp: no fader 10000", faderCount, 0},
        {"faderTp ( 9999 , 0 , 1 )", nullptr, faderCount, 10000},
        {"IAnimateXBlur ( 0 , 1e8 , 0 , 1 , 2 , 3 )", "IAnimateXBlur: x-blur count 100000000 beyond 1000", xBlur, 0},
        {"IAnimateXBlur ( 0 , -1e7 , 0 , 1 , 2 , 3 )", "IAnimateXBlur: x-blur count -10000000 beyond 1000", xBlur, 0},
        {"IAnimateXBlur ( 0 , 1000 , 0 , 1 , 2 , 3 )", nullptr, xBlur, 1000},
        {"animateTimeStretch ( 0 , 1 , 1e7 , 0.1 , 0.3 )",
         "animateTimeStretch: time-stretch count 10000000 beyond 1000", stretch, 0},
        {"animateTimeStretch ( 0 , 1e8 , 1 , 0.1 , 0.3 )",
         "animateTimeStretch: time-stretch count 100000000 beyond 1000", stretch, 0},
        {"animateTimeStretch ( 0 , 1000 , 1000 , 0.1 , 0.3 )", nullptr, stretch, 1000},
    };
    const std::string loader = "= loadScene ( 0 , &fxStage )\n= loadImages ( 0 , &checker )\n";
    std::string script = loader;
    for (const Case& c : cases)
        script += std::string("0 1 ") + c.command + "\n";
    Remix& r = start(script);

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const int before = c.probe(r);
        for (float t : {0.25f, 0.5f, 0.75f})
            updateAt(i, t);
        const int line = i + 3;
        if (c.report) {
            EXPECT_EQ(c.probe(r), before) << c.command;
            // Once, and on stderr as well: the script's author reads it there.
            EXPECT_EQ(capture.userCount("remix.txt line " + std::to_string(line) + ": " + c.report + ", skipped"), 1)
                << c.command;
        } else {
            EXPECT_EQ(c.probe(r), c.expected) << c.command;
            EXPECT_EQ(linesWith("line " + std::to_string(line) + ":"), 0) << c.command;
        }
    }
    EXPECT_TRUE(capture.boxes().empty());
}

// A ramp of the particles a frame past the cyclotron's 2000 still ramps, up to 2000, and stays
// there; a count past it either way is named once with its line.
TEST_F(CountLimits, CyclotronParticlesAFrameAreHeldAtTheParticleLimit)
{
    struct Case {
        const char* command; // run from 0 for 1 s
        float t;
        int expected;
    };
    const Case cases[] = {
        {"animateCyclotronParticlesEmitted ( 0 , 3000 )", 0.25f, 750},
        {"animateCyclotronParticlesEmitted ( 0 , 3000 )", 0.5f, 1500},
        {"animateCyclotronParticlesEmitted ( 0 , 3000 )", 0.75f, 2000},
        {"animateCyclotronParticlesEmitted ( 0 , 3000 )", 1.0f, 2000},
        {"animateCyclotronParticlesEmitted ( 3000 , 0 )", 0.5f, 1500},
        {"animateCyclotronParticlesEmitted ( 500 , 1e8 )", 0.25f, 2000},
        {"animateCyclotronParticlesEmitted ( 0 , -3000 )", 0.75f, -2000},
        {"animateCyclotronParticlesEmitted ( 2000 , 2000 )", 0.5f, 2000},
    };
    std::string script = "= loadScene ( 0 , &fxStage )\n";
    for (const Case& c : cases)
        script += std::string("0 1 ") + c.command + "\n";
    Remix& r = start(script);
    ASSERT_EQ(r.effect46->maxParticles, 2000);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        r.effect46->emitMax = 123;
        updateAt(i, c.t);
        EXPECT_EQ(r.effect46->emitMax, c.expected) << c.command << " at " << c.t;
    }
    // Named once per command, however many frames lie past the limit.
    updateAt(2, 0.875f);
    EXPECT_EQ(r.effect46->emitMax, 2000);
    const std::string prefix = "remix.txt line ";
    const std::string name = ": animateCyclotronParticlesEmitted: particle count ";
    EXPECT_EQ(capture.count(prefix + "4" + name + "2250 beyond 2000, held at 2000"), 1);
    EXPECT_EQ(capture.count(prefix + "8" + name + "-2250 beyond 2000, held at -2000"), 1);
    for (int line : {2, 3, 6, 9})
        EXPECT_EQ(linesWith("line " + std::to_string(line) + ":"), 0) << line;
    EXPECT_EQ(linesWith("skipped"), 0);
    EXPECT_TRUE(capture.boxes().empty());
}

// A number naming no scene is skipped the same way, naming its line.
TEST_F(CountLimits, ASkippedCommandNamesItsLine)
{
    start("= loadScene ( 0 , &fxStage )\n# a comment\n\n0 1 displayScene ( 3 )\n");
    updateAt(0, 0.5f);
    EXPECT_TRUE(capture.contains("remix.txt line 4: displayScene: no scene 3, skipped"));
}
