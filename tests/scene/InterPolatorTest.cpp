/*
 * Checks animation timers, key interpolators and the records they write, all through their public
 * calls. A OneTimer turns the time set by setNow into a fraction of its cycle. The position,
 * rotation and coordinate interpolators use findKeySegment to pick the two keys around a time and
 * blend their values; a bound timer's fraction replaces the time passed in. The record tests
 * compare the bytes written with bytes built field by field, then read them back into default
 * objects and check that they behave the same.
 */
#include "scene/nodes/KeySegment.h"
#include "scene/nodes/OneCoordInterPolator.h"
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/nodes/OneRoute.h"
#include "scene/nodes/OneTimer.h"
#include "tests/support/MatrixCompare.h"
#include "tests/scene/RecordBytes.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

struct TimerRow {
    const char* what;
    bool loop;
    double now;
    float expected;
};

// A 2 s timer started at 10 s.
TEST(TimerTest, FractionOfACycleStartedAtTenSeconds)
{
    // A timer that runs once stops just below 1 at and after its end rather than wrapping to 0.
    // Before the start, both kinds give (9 - 10) / 2 = -0.5 with the sign kept.
    const TimerRow rows[] = {
        {"looping, a quarter in", true, 10.5, 0.25f},
        {"looping, one cycle later", true, 12.5, 0.25f},
        {"looping, at the start", true, 10.0, 0.0f},
        {"looping, before the start keeps the sign", true, 9.0, -0.5f},
        {"once, halfway", false, 11.0, 0.5f},
        {"once, at the end", false, 12.0, 0.9999999f},
        {"once, long after", false, 40.0, 0.9999999f},
        {"once, before the start", false, 9.0, -0.5f},
    };
    for (const TimerRow& row : rows) {
        // A fresh timer for each row, so no row sees state left by an earlier one.
        OneTimer timer("clock");
        timer.setCycleInterval(2.0f);
        timer.setLoop(row.loop);
        timer.start(10.0);
        timer.setNow(row.now);
        EXPECT_FLOAT_EQ(timer.getFraction(), row.expected) << row.what;
    }
}

TEST(TimerTest, InactiveTimerKeepsTheFractionItLastGave)
{
    OneTimer timer("clock");
    timer.setCycleInterval(4.0f);
    EXPECT_FLOAT_EQ(timer.getFraction(), 0.0f); // never started
    timer.start(0.0);
    timer.setNow(1.0);
    EXPECT_FLOAT_EQ(timer.getFraction(), 0.25f);
    // Once inactive, the timer ignores setNow: time 3.0 would give 0.75, but the fraction stays at
    // 0.25.
    timer.setActive(false);
    timer.setNow(3.0);
    EXPECT_FLOAT_EQ(timer.getFraction(), 0.25f);
}

// Position values that tell every component apart.
Vector value(float f) { return Vector(f, 10.0f * f, -f); }

// Keys and values are added separately, so their counts can differ.
OnePositionInterPolator positions(std::initializer_list<float> keys, std::initializer_list<float> values)
{
    OnePositionInterPolator p("move");
    for (float k : keys)
        p.addKey(k);
    for (float v : values)
        p.addKeyValue(value(v));
    return p;
}

struct PositionRow {
    const char* what;
    std::vector<float> keys;
    std::vector<float> values;
    float t;
    Vector expected;
};

// Worked example: t = 0.25 lies halfway between keys 0 and 0.5, so the result is 1 + 0.5 * (3 - 1)
// = 2. The fraction of t is used, so 1.0 acts as 0 and 2.25 as 0.25. A negative t is not wrapped;
// it lies before every key and gives the last key's value. With no keys the result is the zero
// vector.
TEST(InterPolatorTest, PositionTable)
{
    // P, Q, R = 1, 3, 7 on keys 0, 0.5, 1.
    const PositionRow rows[] = {
        {"between the first two keys", {0, 0.5f, 1}, {1, 3, 7}, 0.25f, value(2)},
        {"between the last two keys", {0, 0.5f, 1}, {1, 3, 7}, 0.75f, value(5)},
        {"on a key", {0, 0.5f, 1}, {1, 3, 7}, 0.5f, value(3)},
        {"next to the end", {0, 0.5f, 1}, {1, 3, 7}, 0.9999999f, value(7)},
        {"a whole cycle wraps to the start", {0, 0.5f, 1}, {1, 3, 7}, 1.0f, value(1)},
        {"the fraction of a later cycle", {0, 0.5f, 1}, {1, 3, 7}, 2.25f, value(2)},
        {"a negative time lies before every key", {0, 0.5f, 1}, {1, 3, 7}, -0.25f, value(7)},
        {"before the first key: the last key's value", {0.2f, 0.6f}, {1, 3}, 0.1f, value(3)},
        {"the last key holds to the end of the cycle", {0.2f, 0.6f}, {1, 3}, 0.8f, value(3)},
        {"one key, after it", {0.3f}, {4}, 0.9f, value(4)},
        {"one key, before it", {0.3f}, {4}, 0.1f, value(4)},
        {"no keys", {}, {}, 0.5f, Vector(0, 0, 0)},
        {"keys beyond the values are not used", {0, 0.5f, 1}, {1, 3}, 0.75f, value(3)},
    };
    for (const PositionRow& row : rows) {
        OnePositionInterPolator p("move");
        for (float k : row.keys)
            p.addKey(k);
        for (float v : row.values)
            p.addKeyValue(value(v));
        expectNear(p.evaluate(row.t), row.expected, row.what);
    }
}

// Times jump back and forth, so the segment cached by one call must not stop a later call from
// finding an earlier segment. For example, 0.1 gives 0.1 / 0.25 = 0.4, and 0.9, past the last key
// at 0.75, holds 3.
TEST(InterPolatorTest, SearchFromTheCachedSegmentFindsEarlierTimesToo)
{
    OnePositionInterPolator p = positions({0, 0.25f, 0.5f, 0.75f}, {0, 1, 2, 3});
    const float times[] = {0.1f, 0.6f, 0.9f, 0.3f, 0.05f, 0.8f};
    const float expected[] = {0.4f, 2.4f, 3.0f, 1.2f, 0.2f, 3.0f};
    for (int i = 0; i < 6; ++i)
        expectNear(p.evaluate(times[i]), value(expected[i]), "time sequence");
}

// findKeySegment returns both key indices and the weight, and stores the first index in cached.
// Here 0.75 lies in keys 0.5 to 1, so the weight is (0.75 - 0.5) / 0.5 = 0.5.
TEST(InterPolatorTest, SegmentSearchGivesBothKeysAndTheWeight)
{
    const float keys[] = {0.0f, 0.5f, 1.0f};
    std::int32_t cached = 0;
    KeySegment s = findKeySegment(keys, 3, 0.75f, cached);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.first, 1);
    EXPECT_EQ(s.second, 2);
    EXPECT_DOUBLE_EQ(s.weight, 0.5);
    EXPECT_EQ(cached, 1);
    // The last key pairs with itself up to 1.0.
    const float late[] = {0.0f, 0.5f};
    // The weight runs over the span from the last key to 1.0: (0.75 - 0.5) / (1 - 0.5) = 0.5.
    s = findKeySegment(late, 2, 0.75f, cached);
    EXPECT_EQ(s.first, 1);
    EXPECT_EQ(s.second, 1);
    EXPECT_DOUBLE_EQ(s.weight, 0.5);
    // With a key count of zero, no segment is found.
    EXPECT_FALSE(findKeySegment(keys, 0, 0.5f, cached).found);
}

TEST(InterPolatorTest, BoundTimerReplacesTheTime)
{
    OneTimer timer("clock");
    timer.setCycleInterval(1.0f);
    timer.setLoop(true);
    timer.start(0.0);
    timer.setNow(3.25);
    OnePositionInterPolator p = positions({0, 1}, {0, 4});
    p.setTimer(&timer);
    expectNear(p.evaluate(0.9f), value(1), "timer at a quarter");
}

struct RotationRow {
    const char* what;
    Quaternion a;
    Quaternion b;
    float t;
    Quaternion expected;
};

TEST(InterPolatorTest, RotationTable)
{
    const float h = 0.70710678f;
    // x, y and z are an axis blended per component and then normalised, and w is an angle blended
    // on its own. In the last row the axis (0, 0, 2) becomes (0, 0, 1), and the angle is 4 + 0.25
    // * 4 = 5. An axis that cancels to zero length is replaced by (0, 1, 0).
    const RotationRow rows[] = {
        {"angle blends linearly", {0, 1, 0, 0}, {0, 1, 0, 3}, 0.5f, {0, 1, 0, 1.5f}},
        {"axis blends, then is normalised", {1, 0, 0, 0}, {0, 1, 0, 0}, 0.5f, {h, h, 0, 0}},
        {"opposite axes cancel to (0, 1, 0)", {1, 0, 0, 1}, {-1, 0, 0, 1}, 0.5f, {0, 1, 0, 1}},
        {"the angle is not normalised", {0, 0, 2, 4}, {0, 0, 2, 8}, 0.25f, {0, 0, 1, 5}},
    };
    for (const RotationRow& row : rows) {
        OneRotationInterPolator r("turn");
        r.addKey(0.0f);
        r.addKey(1.0f);
        r.addKeyValue(row.a);
        r.addKeyValue(row.b);
        const Quaternion q = r.evaluate(row.t);
        EXPECT_NEAR(q.x, row.expected.x, 1e-5f) << row.what;
        EXPECT_NEAR(q.y, row.expected.y, 1e-5f) << row.what;
        EXPECT_NEAR(q.z, row.expected.z, 1e-5f) << row.what;
        EXPECT_NEAR(q.w, row.expected.w, 1e-5f) << row.what;
    }
    // A default interpolator with no keys gives all zeros.
    OneRotationInterPolator empty;
    const Quaternion none = empty.evaluate(0.5f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.w, 0.0f);
}

// Two keys of three positions: key 0 at x = i, key 1 at x = i + 10.
OneCoordInterPolator morph(float firstKey = 0.0f)
{
    // Values are stored key after key, so vertex i of key k is at offset 3k + i. That is why the
    // second offset is 3.
    OneCoordInterPolator c("bend");
    c.addKey(firstKey);
    c.addKey(1.0f);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            c.addKeyValue(Vector(float(i + 10 * k), 1.0f, 0.0f));
    return c;
}

TEST(InterPolatorTest, CoordinateMorphBlendsTheTwoKeysOfItsSegment)
{
    OneCoordInterPolator c = morph();
    ASSERT_TRUE(c.evaluate(0.25f));
    EXPECT_EQ(c.getFirstOffset(), 0);
    EXPECT_EQ(c.getSecondOffset(), 3);
    EXPECT_FLOAT_EQ(c.getBlend(), 0.25f);
    EXPECT_EQ(c.getVertexCount(), 3);
    // Vertex 2 goes from x = 2 to x = 12, and 2 + 0.25 * 10 = 4.5.
    expectNear(c.getVertex(2), Vector(4.5f, 1.0f, 0.0f), "vertex 2");
    // The last key holds.
    ASSERT_TRUE(c.evaluate(0.5f + 0.49f));
    EXPECT_EQ(c.getFirstOffset(), 0);
    // Outside the key: nothing is read.
    expectNear(c.getVertex(3), Vector(0, 0, 0), "past the key");
    // A negative index also reads nothing and gives zero.
    expectNear(c.getVertex(-1), Vector(0, 0, 0), "negative");
}

// The first key is at 0.5. At 0.75 the blend is (0.75 - 0.5) / 0.5 = 0.5. At 0.25, before the
// first key, evaluate fails and the blend from the earlier call is kept.
TEST(InterPolatorTest, CoordinateMorphBeforeItsFirstKeyKeepsItsChoice)
{
    OneCoordInterPolator c = morph(0.5f);
    ASSERT_TRUE(c.evaluate(0.75f));
    EXPECT_FALSE(c.evaluate(0.25f));
    EXPECT_FLOAT_EQ(c.getBlend(), 0.5f);
    // A default coordinate interpolator is named "none" and has no keys to evaluate.
    OneCoordInterPolator empty;
    EXPECT_FALSE(empty.evaluate(0.5f));
    EXPECT_EQ(empty.getName(), "none");
}

struct SourceRow {
    const char* what;
    float keyShift;
    float valueShift;
    int extraValues;
    bool equal;
};

// Keys and positions match within a small tolerance: 5e-8 apart counts as equal, 1e-6 or 1e-5 does
// not. Different value counts never match. Both directions are checked, so the comparison must
// give the same answer either way.
TEST(InterPolatorTest, KeyStoresAreEqualWithinTolerance)
{
    const SourceRow rows[] = {
        {"identical", 0, 0, 0, true},
        {"a key 5e-8 away", 5e-8f, 0, 0, true},
        {"a key 1e-6 away", 1e-6f, 0, 0, false},
        {"a position 5e-8 away", 0, 5e-8f, 0, true},
        {"a position 1e-5 away", 0, 1e-5f, 0, false},
        {"another count of positions", 0, 0, 1, false},
    };
    for (const SourceRow& row : rows) {
        OneCoordInterPolatorKeyValueSource a, b;
        // The comma expressions add two keys to each store.
        a.keys.add(0.0f), a.keys.add(0.5f);
        b.keys.add(0.0f), b.keys.add(0.5f + row.keyShift);
        for (int i = 0; i < 4; ++i) {
            a.keyValues.add(Vector(0.25f * float(i), 0.0f, 0.0f));
            b.keyValues.add(Vector(0.25f * float(i), row.valueShift, 0.0f));
        }
        for (int i = 0; i < row.extraValues; ++i)
            b.keyValues.add(Vector());
        EXPECT_EQ(a.equals(b), row.equal) << row.what;
        EXPECT_EQ(b.equals(a), row.equal) << row.what;
    }
}

} // namespace

namespace {

// Each test gets a temporary directory for the record files and a capture of debug output.
class AnimationRecordTest : public ::testing::Test {
protected:
    TempDirectory dir;
    DebugCapture capture;
};

// The timer record holds only its name, loop flag and cycle interval. The position record holds
// its name, key count, keys, value count and vectors.
TEST_F(AnimationRecordTest, TimerRouteAndInterPolatorRecordsInFieldOrder)
{
    OneTimer timer("clock");
    timer.setLoop(true);
    timer.setCycleInterval(2.5f);
    timer.start(3.0); // run-time state is not stored
    RecordBytes timerBytes;
    timerBytes.str("clock").flag(true).f32(2.5f);
    EXPECT_EQ(recordOf(timer, dir), timerBytes.data);

    OneRoute route("clock", "fraction_changed", "move", "set_fraction");
    RecordBytes routeBytes;
    routeBytes.str("clock").str("fraction_changed").str("move").str("set_fraction");
    EXPECT_EQ(recordOf(route, dir), routeBytes.data);

    OnePositionInterPolator move = positions({0, 1}, {1, 2});
    RecordBytes moveBytes;
    moveBytes.str("move").i32(2).f32(0).f32(1).i32(2).vec(1, 10, -1).vec(2, 20, -2);
    EXPECT_EQ(recordOf(move, dir), moveBytes.data);

    OneRotationInterPolator turn("turn");
    turn.addKey(0.5f);
    turn.addKeyValue(0, 1, 0, 3.0f);
    RecordBytes turnBytes;
    turnBytes.str("turn").i32(1).f32(0.5f).i32(1).quat(0, 1, 0, 3.0f);
    EXPECT_EQ(recordOf(turn, dir), turnBytes.data);

    OneCoordInterPolator bend = morph();
    RecordBytes bendBytes;
    // The coordinate interpolator writes only its name.
    bendBytes.str("bend");
    EXPECT_EQ(recordOf(bend, dir), bendBytes.data);

    OneTimer timerCopy;
    OneRoute routeCopy;
    OnePositionInterPolator moveCopy;
    OneRotationInterPolator turnCopy;
    ASSERT_TRUE(readRecord(timerCopy, timerBytes.data, dir));
    ASSERT_TRUE(readRecord(routeCopy, routeBytes.data, dir));
    ASSERT_TRUE(readRecord(moveCopy, moveBytes.data, dir));
    ASSERT_TRUE(readRecord(turnCopy, turnBytes.data, dir));
    EXPECT_TRUE(timerCopy.isLooping());
    EXPECT_EQ(routeCopy.getToField(), "set_fraction");
    // Read-back keys 0 and 1 with values 1 and 2 give 1.5 halfway.
    expectNear(moveCopy.evaluate(0.5f), value(1.5f), "read position keys");
    // A single key holds its angle of 3 at any time.
    EXPECT_FLOAT_EQ(turnCopy.evaluate(0.75f).w, 3.0f);
}

// The value count claims a million vectors but only one follows. The read fails and keeps no
// values, so evaluate gives the zero vector.
TEST_F(AnimationRecordTest, ValueCountBeyondTheDataLeavesNoValues)
{
    RecordBytes b;
    b.str("move").i32(2).f32(0).f32(1).i32(1000000).vec(1, 2, 3);
    OnePositionInterPolator p;
    EXPECT_FALSE(readRecord(p, b.data, dir));
    EXPECT_EQ(p.getKeyValues().getSize(), 0);
    expectNear(p.evaluate(0.5f), Vector(0, 0, 0), "nothing to blend");
}

} // namespace
