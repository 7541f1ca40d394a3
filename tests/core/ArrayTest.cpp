#include "core/Array.h"
#include "core/String.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/SystemMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

TEST(ArrayTest, ConstructionFollowsCapacityRule)
{
    Array<int> empty;
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_EQ(empty.getCapacity(), 4);

    Array<int, 50> notes;
    EXPECT_EQ(notes.getSize(), 50);
    EXPECT_EQ(notes.getCapacity(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(notes.getData()[i], 0) << i;
}

TEST(ArrayTest, CapacityRuleTable)
{
    struct Case {
        int n, capacity;
    } cases[] = {{-3, 4}, {0, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {255, 256}, {1000, 1024},
                 {1 << 30, 1 << 30},
                 // Past the largest capacity the rule stops there, below what was asked.
                 {(1 << 30) + 1, 1 << 30}, {2000000000, 1 << 30}, {INT32_MAX, 1 << 30}};
    for (const Case& c : cases)
        EXPECT_EQ((Array<int>::capacityFor(c.n)), c.capacity) << c.n;
}

TEST(ArrayTest, SetSizeGrowsKeepsAndResets)
{
    Array<int> a;
    a.setSize(5);
    EXPECT_EQ(a.getCapacity(), 8);
    for (int i = 0; i < 5; ++i)
        a[i] = i + 1;
    a.setSize(9);
    EXPECT_EQ(a.getCapacity(), 16);
    for (int i = 0; i < 9; ++i)
        a[i] = 100 + i;
    a.setSize(3);
    EXPECT_EQ(a.getCapacity(), 16);
    EXPECT_EQ(a.getSize(), 3);
    EXPECT_EQ(a[2], 102);
    for (int i = 3; i <= 8; ++i)
        EXPECT_EQ(a.getData()[i], 0) << i;
    a.setSize(9); // the reset slots come back as zeros
    EXPECT_EQ(a[8], 0);
}

TEST(ArrayTest, SetAtPastTheEndZeroFills)
{
    Array<int> a;
    a.add(7);
    a.add(8);
    a.setAt(10, 42);
    EXPECT_EQ(a.getSize(), 11);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[1], 8);
    for (int i = 2; i <= 9; ++i)
        EXPECT_EQ(a[i], 0) << i;
    EXPECT_EQ(a[10], 42);
}

TEST(ArrayTest, AddCountsFromZeroAgainAfterClear)
{
    Array<int> a;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a.add(i * 3), i);
    a.clear();
    EXPECT_EQ(a.getCapacity(), 0);
    EXPECT_EQ(a.add(5), 0);
    EXPECT_EQ(a.getCapacity(), 4);
}

// Strings allocate in their default constructor: growth and shrinking must neither leak
// nor double-free them (the sanitizer build proves it), and contents must survive moves.
TEST(ArrayTest, StringElementsSurviveGrowthAndShrink)
{
    Array<String> a;
    for (int i = 0; i < 40; ++i)
        a.add(String("name") + i);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(a[i], String("name") + i);
    a.add(a[0]); // the argument lives in the array's own storage
    EXPECT_EQ(a[40], "name0");
    a.setSize(5);
    EXPECT_EQ(a.getData()[5], "");
    Array<String> copy(a);
    copy.setAt(100, String("far"));
    EXPECT_EQ(copy[99], "");
    EXPECT_EQ(a.getSize(), 5);
    a = copy;
    EXPECT_EQ(a[100], "far");
}

// At full capacity the add grows the storage, freeing the slot its argument came from.
TEST(ArrayTest, AddOfOwnElementAtFullCapacity)
{
    Array<String> a;
    for (int i = 0; i < 4; ++i)
        a.add(String("item") + i);
    ASSERT_EQ(a.getCapacity(), 4);
    EXPECT_EQ(a.add(a[3]), 4);
    EXPECT_EQ(a.getCapacity(), 8);
    EXPECT_EQ(a[4], "item3");
    a.setAt(8, a[0]); // the same through a far set
    EXPECT_EQ(a.getCapacity(), 16);
    EXPECT_EQ(a[8], "item0");
    EXPECT_EQ(a[0], "item0");
}

namespace {

// The debug output on stderr, where a death test looks for the fatal report.
void debugOutputToStderr()
{
    platform::setDebugSink([](const char* text, platform::TextKind) { std::fputs(text, stderr); });
}

} // namespace

// An array that cannot take what it is given ends the program with a report naming the need,
// instead of doubling its capacity past the int range for ever or writing where it has no
// storage.
TEST(ArrayDeathTest, GrowthPastWhatAnArrayHoldsIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            debugOutputToStderr();
            Array<float> faders;
            faders.setAt(2000000000, 1.0f);
        },
        "Array::grow - cannot hold 2000000001 elements of 4 bytes: more than an array holds");
    EXPECT_DEATH(
        {
            debugOutputToStderr();
            Array<int> a;
            a.setSize(INT32_MAX);
        },
        "cannot hold 2147483647 elements");
}

// Where memory is short, a block larger than what is left is refused before the system hands
// it out and ends the program later without a word.
TEST(ArrayDeathTest, GrowthPastTheMemoryLeftIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            debugOutputToStderr();
            platform::setAvailableMemoryForTests(std::uint64_t(1) << 30);
            Array<float> faders;
            faders.setAt(1000000000, 1.0f);
        },
        "Array::grow - cannot hold 1000000001 elements of 4 bytes: more than the memory left");
}
