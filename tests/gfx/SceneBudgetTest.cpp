#include "platform/gfx/SceneBudget.h"

#include <gtest/gtest.h>

#include <string>

// The budget against the driver itself, worked out by hand from its allocations (64 KB blocks;
// a record under 1.1 KB leaves at most 2 % of a block unused, a larger one at most its own
// size), so that a budget which lets a scene pass the driver's 36 MB = 37,748,736 bytes fails:
// - a scene: in each 64 x 64 bin a partly filled command block, 280 bytes, 285.6 with the 2 %;
// - a draw: its fragment state and constants, up to 40 KB, twice for the block end: 81,920;
// - a primitive: its setup record, 1,040 bytes (1,060.8), and in every bin a state and a
//   command, two of a block's 29 slots of 280 bytes: 2 x 280 / 29 x 1.02 = 19.70.
// At 1,920 x 1,080 (30 x 17 = 510 bins) a primitive is then 1,060.8 + 510 x 19.70 = 11,106.0
// bytes; one draw in a fresh scene takes (37,748,736 - 510 x 285.6 - 81,920) / 11,106.0 =
// 3,378.4 of them, and one-primitive draws (37,748,736 - 145,656) / (81,920 + 11,106.0) = 404.2.
// A piece or a run of draws the budget lets into one scene stays within what the driver takes,
// and has at least three quarters of it (a looser bound would hand scenes over far more often).
// At 16,384 x 16,384 (65,536 bins) the scene's own blocks, 18,717,082 bytes, are half of what
// the driver holds: a primitive is 1,291,897 bytes, a fresh scene takes 14.7 of them in one
// draw and 13.9 one-primitive draws; a budget that leaves those blocks out lets in 25.
TEST(SceneBudgetTest, APieceFillsAFreshSceneAndNoMore)
{
    using platform::SceneBudget;
    const struct {
        uint32_t width, height;
        uint64_t bins;
        uint64_t primitives; // the most the driver takes in one draw of a fresh scene
        uint64_t draws;      // the most one-primitive draws it takes in a fresh scene
    } targets[] = {
        {1, 1, 1, 34860, 454},         {64, 48, 1, 34860, 454},        {65, 1, 2, 34236, 454},
        {640, 480, 80, 14277, 446},    {1920, 1080, 510, 3378, 404},   {3840, 2160, 2040, 899, 301},
        {8192, 8192, 16384, 101, 81},   {16384, 16384, 65536, 14, 13},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(std::to_string(t.width) + " x " + std::to_string(t.height));
        ASSERT_EQ(SceneBudget::bins(t.width, t.height), t.bins);
        const uint64_t piece = SceneBudget::primitivesThatFit(t.bins);
        EXPECT_LE(piece, t.primitives) << "the driver would hand the scene over inside the piece";
        EXPECT_GE(piece, t.primitives * 3 / 4);

        SceneBudget budget;
        const uint64_t one = SceneBudget::drawBytes(1, t.bins);
        uint64_t draws = 0;
        for (; !budget.wouldOverflow(one) && draws <= t.draws; ++draws)
            budget.add(one, t.bins);
        EXPECT_LE(draws, t.draws) << "the driver would hand the scene over inside a draw";
        EXPECT_GE(draws, t.draws * 3 / 4);
    }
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
