/*
 * Tests that advanceShot steps a ShotCounter's shot once for each note edge it is given, on the
 * press or on the release, and wraps it to 0 after shotCount steps. run feeds a list of
 * held/released readings through one fresh counter and keeps the shot after each reading, and
 * presses builds such lists from repeated held and released runs.
 */
#include "production/ShotCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds a run of held/released readings (several passes per frame) and returns the shots seen.
std::vector<int> run(ShotEdge edge, int shotCount, const std::vector<bool>& readings)
{
    ShotCounter counter;
    std::vector<int> shots;
    for (bool held : readings) {
        advanceShot(counter, held, edge, shotCount);
        shots.push_back(counter.shot);
    }
    return shots;
}

// Each press is 4 held readings then 3 released ones by default, so every press ends released and
// also gives a release edge.
std::vector<bool> presses(int count, int heldReadings = 4, int releasedReadings = 3)
{
    std::vector<bool> readings;
    for (int i = 0; i < count; ++i) {
        readings.insert(readings.end(), heldReadings, true);
        readings.insert(readings.end(), releasedReadings, false);
    }
    return readings;
}

}  // namespace

TEST(ShotCounterTest, AHeldNoteStepsOnceOnItsPress)
{
    const auto shots = run(ShotEdge::Press, 5, {false, true, true, true, true, false, false});
    EXPECT_EQ(shots, (std::vector<int>{0, 1, 1, 1, 1, 1, 1}));
}

TEST(ShotCounterTest, AReleaseEdgeStepsOnlyWhenTheNoteIsLetGo)
{
    const auto shots = run(ShotEdge::Release, 5, {true, true, true, false, false});
    EXPECT_EQ(shots, (std::vector<int>{0, 0, 0, 1, 1}));
}

TEST(ShotCounterTest, TheCountWrapsAfterItsShots)
{
    struct Row {
        ShotEdge edge;
        int shotCount;
        int pressesToWrap;
    };
    for (const Row& row : {Row{ShotEdge::Press, 5, 5}, Row{ShotEdge::Press, 4, 4}, Row{ShotEdge::Release, 5, 5}}) {
        // One press fewer than the count leaves the shot at that number (4 of 5 shots); the next
        // press wraps it to 0.
        const auto before = run(row.edge, row.shotCount, presses(row.pressesToWrap - 1));
        EXPECT_EQ(before.back(), row.pressesToWrap - 1);
        const auto after = run(row.edge, row.shotCount, presses(row.pressesToWrap));
        EXPECT_EQ(after.back(), 0) << "shots " << row.shotCount;
    }
}
