/*
 * Exercises removeUnusedKeys on position and rotation interpolators through table-driven cases.
 * Each case fills keys and values, thins them, then compares the surviving keys and values and the
 * single debug line that reports how many keys were removed. Rotation cases check that axis-angle
 * values are made continuous before thinning: angles unwrap by a full turn, flipped axes are
 * turned round, and zero or negative angles take the next key's axis. A fresh DebugCapture per
 * case keeps each message separate.
 */
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row: the keys and the x values handed in, the keys expected to survive, and the count
// the removal message must report.
struct PositionCase {
    const char* what;
    std::vector<float> keys;
    std::vector<float> xs; // values (x, 2x, -x)
    std::vector<float> keptKeys;
    int removed;
};

TEST(KeyThinningTest, PositionKeysOnTheLineBetweenTheirNeighboursGo)
{
    // Worked rows: in "three on a line", time 0.5 is halfway and value 1 is halfway between 0 and
    // 2, so the middle key goes. In "proportional times", 0.25 of the way gives 1 of 4. An error
    // of 5e-5 falls within the threshold but 1e-3 does not. In the last row the fourth key has no
    // value; it is dropped yet not counted.
    const PositionCase cases[] = {
        {"three on a line", {0, 0.5f, 1}, {0, 1, 2}, {0, 1}, 1},
        {"proportional times", {0, 0.25f, 1}, {0, 1, 4}, {0, 1}, 1},
        {"two keys stay", {0, 1}, {0, 5}, {0, 1}, 0},
        {"one key stays", {0.5f}, {3}, {0.5f}, 0},
        {"a corner stays", {0, 0.5f, 1}, {0, 2, 2}, {0, 0.5f, 1}, 0},
        {"within the threshold", {0, 0.5f, 1}, {0, 1.00005f, 2}, {0, 1}, 1},
        {"beyond the threshold", {0, 0.5f, 1}, {0, 1.001f, 2}, {0, 0.5f, 1}, 0},
        {"a line, a corner, a line", {0, 1, 2, 3, 4}, {0, 1, 2, 1, 0}, {0, 2, 4}, 2},
        {"equal times keep the key", {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, 0},
        {"keys beyond the values go", {0, 0.5f, 1, 2}, {0, 1, 2}, {0, 1}, 1},
    };
    // Each row builds its own interpolator, so no state leaks between rows.
    for (const PositionCase& c : cases) {
        DebugCapture capture;
        OnePositionInterPolator p("move");
        for (float k : c.keys)
            p.addKey(k);
        for (float x : c.xs)
            p.addKeyValue(Vector(x, 2 * x, -x));
        p.removeUnusedKeys();

        // Keys and values must shrink together, whatever the row.
        ASSERT_EQ(p.getKeys().getSize(), int(c.keptKeys.size())) << c.what;
        ASSERT_EQ(p.getKeyValues().getSize(), int(c.keptKeys.size())) << c.what;
        for (int i = 0; i < int(c.keptKeys.size()); ++i)
            EXPECT_EQ(p.getKeys()[i], c.keptKeys[size_t(i)]) << c.what;
        // The message is logged even when nothing was removed, so zero-count rows check it too.
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"Removed:" + std::to_string(c.removed) +
                                                            " unused position keys"})
            << c.what;
    }
}

// Five keys at 0, 0.25, 0.5, 0.75 and 1 with x 0, 1, 2, 1, 0 keep times 0, 0.5 and 1 with values
// 0, 2 and 0, each still paired with its own key.
TEST(KeyThinningTest, KeptPositionValuesAreTheirKeysOwn)
{
    OnePositionInterPolator p("move");
    for (int i = 0; i < 5; ++i)
        p.addKey(0.25f * float(i));
    for (float x : {0.0f, 1.0f, 2.0f, 1.0f, 0.0f})
        p.addKeyValue(Vector(x, 0, 0));
    p.removeUnusedKeys();
    ASSERT_EQ(p.getKeyValues().getSize(), 3);
    EXPECT_EQ(p.getKeyValues()[0].x, 0.0f);
    EXPECT_EQ(p.getKeyValues()[1].x, 2.0f);
    EXPECT_EQ(p.getKeyValues()[2].x, 0.0f);
    // The curve it describes is unchanged.
    EXPECT_NEAR(p.evaluate(0.25f).x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.evaluate(0.875f).x, 0.5f, 1e-6f);
}

// A key without values, and a rotation interpolator with nothing at all, log no message and lose
// no key.
TEST(KeyThinningTest, NoValuesNoMessage)
{
    DebugCapture capture;
    OnePositionInterPolator p("move");
    p.addKey(0.0f);
    p.removeUnusedKeys();
    OneRotationInterPolator r("turn");
    r.removeUnusedKeys();
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(p.getKeys().getSize(), 1);
}

// The fourth quaternion component carries an angle here, as the full-turn shifts in the rows show.
struct RotationCase {
    const char* what;
    std::vector<Quaternion> in;
    std::vector<Quaternion> out;
};

TEST(KeyThinningTest, RotationKeysAreMadeContinuousBeforeThinning)
{
    // The float nearest 2π, written out so that the expected wrapped angles match to the bit.
    const float twoPi = 6.2831854820251465f;
    // Worked rows: 3 then -3 is a jump of 6, and adding 2π makes it about 0.28. An axis (0,-1,0)
    // with angle -1.5 becomes (0,1,0) with angle 1.5. A zero angle about x takes the next key's z
    // axis. A negative angle (-0.2) is treated as zero and likewise takes the next axis, keeping
    // its angle.
    const RotationCase cases[] = {
        {"angle wraps forward", {{0, 1, 0, 3.0f}, {0, 1, 0, -3.0f}}, {{0, 1, 0, 3.0f}, {0, 1, 0, -3.0f + twoPi}}},
        {"wrap carries on", {{0, 1, 0, 3.0f}, {0, 1, 0, -3.0f}, {0, 1, 0, -2.5f}, {0, 1, 0, 0.0f}},
         {{0, 1, 0, 3.0f}, {0, 1, 0, -3.0f + twoPi}, {0, 1, 0, -2.5f + twoPi}, {0, 1, 0, twoPi}}},
        {"angle wraps backward", {{1, 0, 0, -3.0f}, {1, 0, 0, 3.0f}}, {{1, 0, 0, -3.0f}, {1, 0, 0, 3.0f - twoPi}}},
        {"flipped axis turns round", {{0, 1, 0, 1.0f}, {0, -1, 0, -1.5f}}, {{0, 1, 0, 1.0f}, {0, 1, 0, 1.5f}}},
        {"zero angle takes the next axis", {{1, 0, 0, 0.0f}, {0, 0, 1, 0.5f}}, {{0, 0, 1, 0.0f}, {0, 0, 1, 0.5f}}},
        {"negative angle counts as zero", {{0, 1, 0, 0.5f}, {0, 1, 0, 0.25f}, {1, 0, 0, -0.2f}, {0, 0, 1, 0.1f}},
         {{0, 1, 0, 0.5f}, {0, 1, 0, 0.25f}, {0, 0, 1, -0.2f}, {0, 0, 1, 0.1f}}},
    };
    for (const RotationCase& c : cases) {
        DebugCapture capture;
        OneRotationInterPolator r("turn");
        // Times far from a line, so that only continuity changes the keys.
        const float times[] = {0.0f, 0.1f, 0.9f, 1.0f};
        // The times table holds four entries, so a row may have at most four keys.
        for (size_t i = 0; i < c.in.size(); ++i) {
            r.addKey(times[i]);
            r.addKeyValue(c.in[i]);
        }
        r.removeUnusedKeys();
        ASSERT_EQ(r.getKeyValues().getSize(), int(c.out.size())) << c.what;
        for (size_t i = 0; i < c.out.size(); ++i) {
            const Quaternion& q = r.getKeyValues()[int(i)];
            EXPECT_FLOAT_EQ(q.x, c.out[i].x) << c.what << " key " << i;
            EXPECT_FLOAT_EQ(q.y, c.out[i].y) << c.what << " key " << i;
            EXPECT_FLOAT_EQ(q.z, c.out[i].z) << c.what << " key " << i;
            EXPECT_FLOAT_EQ(q.w, c.out[i].w) << c.what << " key " << i;
        }
        // Off-line times mean no row may thin a key.
        EXPECT_TRUE(capture.contains("Removed:0 unused rotation keys")) << c.what;
    }
}

// After continuity the angles are 2.5, 3 and 3.5 at times 0, 0.5 and 1, which lie on a line, so
// the middle key is removed.
TEST(KeyThinningTest, AFlipInTheMiddleOfAnEvenTurnLeavesOnlyItsEnds)
{
    DebugCapture capture;
    OneRotationInterPolator r("turn");
    r.addKey(0.0f), r.addKey(0.5f), r.addKey(1.0f);
    // A turn about y from 2.5 to 3.5, its middle key written about -y and its end wrapped.
    r.addKeyValue(Quaternion(0, 1, 0, 2.5f));
    r.addKeyValue(Quaternion(0, -1, 0, -3.0f));
    r.addKeyValue(Quaternion(0, 1, 0, 3.5f - 6.2831854820251465f));
    r.removeUnusedKeys();
    ASSERT_EQ(r.getKeyValues().getSize(), 2);
    // The end value, stored as 3.5 minus 2π, comes back unwrapped to 3.5.
    EXPECT_NEAR(r.getKeyValues()[1].w, 3.5f, 1e-5f);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Removed:1 unused rotation keys"});
}

} // namespace
