#include "effects/Effect20.h"
#include "render/RenderPass.h"

#include <gtest/gtest.h>

// The pass values are single bits, named by what the scene is drawn for.
TEST(EffectInterface, PassValuesAreTheSixBits)
{
    const int expected[] = {1, 2, 4, 8, 16, 32};
    int i = 0;
    for (int pass : kRenderPasses)
        EXPECT_EQ(pass, expected[i++]);
    EXPECT_EQ(i, 6);
    EXPECT_EQ(int(PASS_FRAME), 1);
    EXPECT_EQ(int(PASS_GLOW), 4);
    EXPECT_EQ(int(PASS_SHADOW), 32);
}

// The numbered effects' clock: the sum of the steps given while running, also negative ones.
TEST(EffectInterface, ClockRunsOnlyWhileRunningAndTakesNegativeSteps)
{
    Effect20 effect(nullptr);
    EXPECT_TRUE(effect.running);
    EXPECT_EQ(effect.time, 0.0);
    struct Step {
        bool running; // setRunning before the step
        double dt;
        double time; // after it
    };
    const Step steps[] = {
        {true, 0.25, 0.25}, {true, 1.0, 1.25},  {true, -0.5, 0.75}, // the demo clock jumped back
        {false, 2.0, 0.75}, {false, -1.0, 0.75}, {true, 0.5, 1.25},  // resumes from the kept value
    };
    for (const Step& s : steps) {
        effect.setRunning(s.running);
        effect.update(s.dt);
        EXPECT_DOUBLE_EQ(effect.time, s.time) << s.dt;
        EXPECT_EQ(effect.running, s.running);
    }
}
