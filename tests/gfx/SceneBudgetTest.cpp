#include "platform/gfx/SceneBudget.h"

#include <gtest/gtest.h>

// What one draw may bin, at target sizes from one bin to the largest: the most primitives that
// fit a fresh scene stay within the limit with the scene's own share, one more would not.
TEST(SceneBudgetTest, APieceFillsAFreshSceneAndNoMore)
{
    using platform::SceneBudget;
    const struct {
        uint32_t width, height;
    } targets[] = {{1, 1}, {64, 48}, {640, 480}, {1920, 1080}, {3840, 2160}, {8192, 8192}};
    for (const auto& t : targets) {
        const uint64_t bins = SceneBudget::bins(t.width, t.height);
        const uint64_t fit = SceneBudget::primitivesThatFit(bins);
        SceneBudget budget;
        budget.add(SceneBudget::drawBytes(fit, bins), bins);
        EXPECT_LE(budget.usedBytes(), SceneBudget::kLimit) << t.width << " x " << t.height;
        EXPECT_GE(fit, 1u) << t.width << " x " << t.height;
        if (fit > 1) {
            SceneBudget more;
            more.add(SceneBudget::drawBytes(fit + 1, bins), bins);
            EXPECT_GT(more.usedBytes(), SceneBudget::kLimit) << t.width << " x " << t.height;
        }
    }
    EXPECT_EQ(SceneBudget::bins(640, 480), 10u * 8u);
    EXPECT_EQ(SceneBudget::bins(65, 1), 2u);
}

// An empty scene takes any draw; a scene with something in it is handed over before a draw
// that could take it past the limit, and not before one that cannot.
TEST(SceneBudgetTest, HandsOverBeforeADrawThatCouldOverflow)
{
    using platform::SceneBudget;
    const uint64_t bins = SceneBudget::bins(640, 480);
    SceneBudget budget;
    EXPECT_FALSE(budget.wouldOverflow(2 * SceneBudget::kLimit)) << "an empty scene";
    const uint64_t half = SceneBudget::drawBytes(SceneBudget::primitivesThatFit(bins) / 2, bins);
    budget.add(half, bins);
    EXPECT_FALSE(budget.wouldOverflow(half / 2));
    EXPECT_TRUE(budget.wouldOverflow(SceneBudget::kLimit - half + 1));
    budget.reset();
    EXPECT_FALSE(budget.wouldOverflow(2 * SceneBudget::kLimit)) << "handed over: empty again";
}
