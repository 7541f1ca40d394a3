#include "modes/TimeKeys.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneTimer.h"

#include <gtest/gtest.h>

namespace {

// A scene of one looping 4-second timer, started at `start`.
class TimeKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TimeKeys::forgetBookmark();
        timer = new OneTimer("Timer01");
        timer->setCycleInterval(4.0f);
        timer->setLoop(true);
        scene = new MeshContainer(nullptr);
        scene->addTimer(timer);
        scene->startTimers(2.0);
    }
    void TearDown() override { TimeKeys::forgetBookmark(); }

    // The timer's fraction at scene time t: where its start lies.
    float fractionAt(double t)
    {
        timer->setNow(t);
        return timer->getFraction();
    }

    SmartPtr<OneTimer> timer;
    SmartPtr<MeshContainer> scene;
};

} // namespace

TEST_F(TimeKeysTest, APutsTheClockAndTheTimersBackToZero)
{
    double clock = 7.5;
    EXPECT_FLOAT_EQ(fractionAt(3.0), 0.25f);
    TimeKeys::onKey('A', false, clock, scene.get());
    EXPECT_EQ(clock, 0.0);
    EXPECT_FLOAT_EQ(fractionAt(1.0), 0.25f);
    // The release changes nothing.
    clock = 1.0;
    TimeKeys::onKey('A', true, clock, scene.get());
    EXPECT_EQ(clock, 1.0);
}

TEST_F(TimeKeysTest, CReturnsToTheTimeBMarked)
{
    double clock = 3.2;
    TimeKeys::onKey('B', false, clock, scene.get());
    clock = 5.0;
    TimeKeys::onKey('B', true, clock, scene.get());
    TimeKeys::onKey('X', false, clock, scene.get());
    TimeKeys::onKey('C', false, clock, scene.get());
    EXPECT_DOUBLE_EQ(clock, 3.2);
    // The timers start at 0, so the next update shows the scene at the bookmark.
    EXPECT_FLOAT_EQ(fractionAt(3.2), 0.8f);
}

// The bookmark is taken at the first key event of the run, whatever key it is, after an 'A'
// press of that event has put the clock back.
TEST_F(TimeKeysTest, CBeforeAnyBReturnsToTheFirstKeyEvent)
{
    struct Row {
        int firstKey;
        bool released;
        double expected;
    };
    const Row rows[] = {{'Q', false, 1.5}, {'Q', true, 1.5}, {'A', false, 0.0}, {'A', true, 1.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.firstKey);
        TimeKeys::forgetBookmark();
        double clock = 1.5;
        TimeKeys::onKey(row.firstKey, row.released, clock, scene.get());
        clock = 9.0;
        TimeKeys::onKey('C', false, clock, scene.get());
        EXPECT_DOUBLE_EQ(clock, row.expected);
    }
}

TEST_F(TimeKeysTest, NoSceneLeavesOnlyTheClock)
{
    double clock = 4.0;
    TimeKeys::onKey('A', false, clock, nullptr);
    EXPECT_EQ(clock, 0.0);
    clock = 2.0;
    TimeKeys::onKey('C', false, clock, nullptr);
    EXPECT_EQ(clock, 0.0);
}
