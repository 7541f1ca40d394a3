/*
 * Pins the engine's random generators, its scalar math wrappers and two metaball lookup tables to
 * exact values. Both generators keep global state: engineSrand seeds the one behind engineRand,
 * randomUnit and randomBelow, while the LCG state is read and set directly. A test that changes
 * the LCG state saves it and restores it, and each table test calls the matching init function
 * before it reads the table.
 */
#include "core/MathHelpers.h"
#include "core/MetaballTables.h"

#include <gtest/gtest.h>

TEST(RandomTest, EngineRandFromSeedOne)
{
    engineSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(engineRand(), value);
}

TEST(RandomTest, LcgRandomUsesShiftTen)
{
    // The LCG state is global, so it is saved here and put back at the end to leave other tests
    // unaffected.
    std::int32_t saved = getLcgRandomState();
    setLcgRandomState(0);
    // From state 0 the next state is 2531011, and 2531011 >> 10 is 2471.
    EXPECT_EQ(lcgRandom(), 2471);
    // The second state is computed in unsigned arithmetic so that it wraps modulo 2^32, as the
    // generator's own state does.
    std::uint32_t state = 2531011u * 214013u + 2531011u;
    EXPECT_EQ(lcgRandom(), static_cast<int>((state >> 10) & 0x7FFF));
    // Seeding replays the same choices.
    setLcgRandomState(12345);
    int a = lcgRandom(), b = lcgRandom();
    setLcgRandomState(12345);
    EXPECT_EQ(lcgRandom(), a);
    EXPECT_EQ(lcgRandom(), b);
    // ... and those are the generator's own: state * 214013 + 2531011, bits 10 to 24.
    EXPECT_EQ(a, 26636);
    EXPECT_EQ(b, 14106);
    setLcgRandomState(-1); // a negative state wraps like an unsigned one
    // Taken as unsigned, -1 * 214013 + 2531011 wraps to 2316998, and 2316998 >> 10 is 2262.
    EXPECT_EQ(lcgRandom(), 2262);
    setLcgRandomState(saved);
}

TEST(RandomTest, RangesHold)
{
    engineSrand(7);
    for (int i = 0; i < 2000; ++i) {
        float u = randomUnit();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
        EXPECT_EQ(randomBelow(1), 0);
        int small = randomBelow(10);
        EXPECT_TRUE(small >= 0 && small < 10);
        int wide = randomBelow(2000000000);
        EXPECT_TRUE(wide >= 0 && wide < 2000000000);
    }
    // Wide ranges reach beyond one draw's 15 bits.
    bool above = false;
    // A single 15-bit draw cannot exceed 131068, four times 32767. With 2^30 possible values,
    // missing that mark in all 100 tries is practically impossible.
    for (int i = 0; i < 100 && !above; ++i)
        above = randomBelow(1 << 30) > 32767 * 4;
    EXPECT_TRUE(above);
}

// Draws from seed 1, whose first values are 41, 18467, 6334: a wide range takes one
// base-32767 digit per draw, in wrapping 32-bit arithmetic.
TEST(RandomTest, DrawsFromSeedOne)
{
    engineSrand(1);
    EXPECT_FLOAT_EQ(randomUnit(), 41.0f / 32767.0f);
    engineSrand(1);
    // The first draw, 41, taken modulo 10 gives 1.
    EXPECT_EQ(randomBelow(10), 1);
    engineSrand(1);
    EXPECT_EQ(randomBelow(32767), 41) << "one digit covers 32767";
    engineSrand(1);
    // 41 + 18467 * 32767 + 6334 * 32767^2 (mod 2^32), mod 2^30
    EXPECT_EQ(randomBelow(1 << 30), 190009540);
}

TEST(ScalarMathTest, Table)
{
    // Each value is computed when the array is built, and the name labels a failing row. Note the
    // signs: mathFmod(-1, 3) gives 2, while mathFrac(-2.25) keeps the sign and gives -0.25.
    struct Case {
        const char* name;
        float value, expected;
    } cases[] = {
        {"frac(-2.25)", mathFrac(-2.25f), -0.25f},
        {"frac(2.75)", mathFrac(2.75f), 0.75f},
        {"fmod(-1,3)", mathFmod(-1.0f, 3.0f), 2.0f},
        {"fmod(7,3)", mathFmod(7.0f, 3.0f), 1.0f},
        {"floorAbs(-3.7)", mathFloorAbs(-3.7f), 3.0f},
        {"cos(0)", mathCos(0.0f), 1.0f},
        {"cos(pi)", mathCos(3.14159265f), -1.0f},
        {"sin(pi/2)", mathSin(1.5707963f), 1.0f},
        {"atan2(1,0)", mathAtan2(1.0f, 0.0f), 1.5707963f},
        {"sqrt(2)", mathSqrt(2.0f), 1.4142135f},
        {"fabs(-2)", mathFabs(-2.0f), 2.0f},
        {"acos(0)", mathAcos(0.0f), 1.5707963f},
        {"tan(0)", mathTan(0.0f), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-6f) << c.name;
    EXPECT_EQ(mathAbsInt(-5), 5);
    // 0x3F800000 is the IEEE 754 single-precision pattern of 1.0, so the float's bits come back
    // unchanged as an integer.
    EXPECT_EQ(floatToDWord(1.0f), 0x3F800000u);
}

TEST(MetaballTablesTest, FaceTable)
{
    // initCubeFaceTable fills the table, so it runs before any entry is read. Cases 0 and 255 have
    // every corner on one side, and each marks no face.
    initCubeFaceTable();
    EXPECT_EQ(cubeFaceTable[0], 0);
    EXPECT_EQ(cubeFaceTable[255], 0);
    EXPECT_EQ(cubeFaceTable[1], 0x2A); // corner 0 alone: faces x = 0, y = 0, z = 0
    EXPECT_EQ(cubeFaceTable[0x0F], 0x33); // the y = 0 layer: every side face mixed, y faces not
}

TEST(MetaballTablesTest, VoxelOffsets)
{
    // With both sizes 10, a corner at (x, y, z) of the cell lies x + 10y + 100z from the first
    // corner. Corner 2, at (1, 0, 1), gives 101.
    initVoxelOffsetTable(10, 10);
    const int corners[8] = {0, 1, 101, 100, 10, 11, 111, 110};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(voxelCornerOffset[i], corners[i]) << i;
    // Each edge runs along axis 0, 1 or 2 and starts at its first corner's offset. Edge 2, for
    // example, goes from corner 3 (offset 100) to corner 2 along axis 0.
    const int axes[12] = {0, 2, 0, 2, 0, 2, 0, 2, 1, 1, 1, 1};
    const int starts[12] = {0, 1, 100, 0, 10, 11, 110, 10, 0, 1, 100, 101};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(voxelEdgeAxis[i], axes[i]) << i;
        EXPECT_EQ(voxelEdgeOffset[i], starts[i]) << i;
    }
}
