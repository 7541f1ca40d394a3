/*
 * Checks the demo clock's readings (getTime, peekTime, getFrameDelta, pausing and fixed time)
 * against a platform clock source that the fixture moves by hand in nanoseconds. SetUp installs
 * the hand clock first, then builds a sound system with no device on driver 0 and makes it the
 * clock's sound system. TearDown undoes these steps in reverse order and turns the performance
 * counter back on, because one test turns it off. The last test installs a sound system with
 * music, so that the clock reads the music position instead.
 */
#include "tests/support/OggTestMusic.h"

#include "app/DemoClock.h"
#include "app/SoundSystem.h"
#include "platform/os/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// The clock over a sound system of the test's own and a hand-driven platform clock.
class DemoClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads the atomic `now`, so only advance() moves time; the source it replaces
        // is kept for TearDown.
        previousSource = platform::setClockSource([this] { return now.load(); });
        sound = std::make_unique<SoundSystem>();
        sound->setUseDevice(false);
        sound->selectDriver(0);
        sound->init(nullptr);
        previousSound = setClockSoundSystem(sound.get());
        resetTime();
    }
    void TearDown() override
    {
        // The previous sound system is put back before ours is destroyed, so the clock is never
        // left pointing at a freed SoundSystem.
        resetTime();
        setClockSoundSystem(previousSound);
        sound.reset();
        platform::setPerformanceCounterAvailable(true);
        platform::setClockSource(previousSource);
    }
    // Seconds become whole nanoseconds, truncated; for example, 0.25 gives 250,000,000.
    void advance(double seconds) { now += static_cast<std::int64_t>(seconds * 1e9); }

    std::atomic<std::int64_t> now{100000000000};
    platform::ClockSource previousSource;
    std::unique_ptr<SoundSystem> sound;
    SoundSystem* previousSound = nullptr;
};

} // namespace

TEST_F(DemoClockTest, CounterRunsAndPauseLeavesNoGap)
{
    const double start = getTime();
    advance(1.0);
    const double atPause = getTime();
    EXPECT_DOUBLE_EQ(atPause - start, 1.0);
    // The delta counts from the last getTime() reading, which was taken just above with no advance
    // since.
    EXPECT_DOUBLE_EQ(getFrameDelta(), 0.0) << "no time passed since the last reading";

    setTimePaused(true);
    EXPECT_TRUE(isTimePaused());
    advance(10.0);
    EXPECT_DOUBLE_EQ(getTime(), atPause) << "a paused clock stands";
    EXPECT_DOUBLE_EQ(peekTime(), atPause);
    setTimePaused(true); // pausing twice changes nothing
    setTimePaused(false);
    EXPECT_FALSE(isTimePaused());
    // The 10 s that passed while paused must not appear in this delta.
    EXPECT_NEAR(getFrameDelta(), 0.0, 1e-9) << "the first delta after the resume holds no pause";
    EXPECT_NEAR(getTime(), atPause, 1e-9);
    advance(0.25);
    EXPECT_NEAR(getFrameDelta(), 0.25, 1e-9);
    EXPECT_NEAR(peekTime(), atPause + 0.25, 1e-9);
    setTimePaused(false); // resuming a running clock changes nothing
    EXPECT_NEAR(getTime(), atPause + 0.25, 1e-9);
}

TEST_F(DemoClockTest, MillisecondFallbackWhenTheCounterFails)
{
    platform::setPerformanceCounterAvailable(false);
    getTime();
    // The counter moves to 250.4 ms, which reads as 250 whole ms.
    advance(0.2504);
    // Whole milliseconds only.
    EXPECT_DOUBLE_EQ(getFrameDelta(), 0.25);
    // The total is now 251.0 ms, so the delta is 1 ms; whole milliseconds are taken from the
    // running total, not from each 0.6 ms step.
    advance(0.0006);
    EXPECT_DOUBLE_EQ(getFrameDelta(), 0.001);
}

TEST_F(DemoClockTest, PeekChangesNothing)
{
    getTime();
    advance(0.5);
    // Two peeks in a row read the same time.
    EXPECT_NEAR(peekTime() - peekTime(), 0.0, 1e-12);
    advance(0.5);
    peekTime();
    // The delta spans both 0.5 s advances, because neither peek moved the last reading.
    EXPECT_NEAR(getFrameDelta(), 1.0, 1e-9) << "peeking did not move the last count";
}

TEST_F(DemoClockTest, FixedTimeKeepsTheLastUnfixedDelta)
{
    getTime();
    advance(0.04);
    EXPECT_NEAR(getFrameDelta(), 0.04, 1e-9);
    setFixedTime(3.5);
    EXPECT_TRUE(isTimeFixed());
    advance(7.0);
    // A fixed time ignores the 7 s that have passed.
    EXPECT_EQ(getTime(), 3.5);
    EXPECT_EQ(peekTime(), 3.5);
    EXPECT_NEAR(getFrameDelta(), 0.04, 1e-9);
    // Resuming does not leave fixed time; only resetTime() does, as checked below.
    setTimePaused(false);
    EXPECT_EQ(getTime(), 3.5);
    resetTime();
    EXPECT_FALSE(isTimeFixed());
}

TEST_F(DemoClockTest, WithSoundTheClockIsTheMusicPosition)
{
    sound = std::make_unique<SoundSystem>();
    sound->setUseDevice(false);
    sound->selectDriver(1);
    sound->init(nullptr);
    setClockSoundSystem(sound.get());
    const auto& bytes = oggtest::music(3 * 44100);
    sound->setMusicData(bytes.data(), bytes.size());
    sound->play();
    sound->setPaused(true);
    sound->setPosition(88200);
    resetTime();
    EXPECT_EQ(getTime(), 2.0) << "88,200 frames at 44,100 a second";
    EXPECT_EQ(getFrameDelta(), 0.0);

    // Pausing the clock pauses the music, resuming resumes it at the same frame.
    sound->setPaused(false);
    setTimePaused(true);
    EXPECT_TRUE(sound->isPaused());
    const double held = getTime();
    setTimePaused(false);
    EXPECT_FALSE(sound->isPaused());
    // Some slack is allowed for the music having run between the pause and the resume.
    EXPECT_NEAR(getTime(), held, 0.05);

    // A music that has ended reads position 0, and so does the clock: once its last frame
    // has been heard (the silent output plays at the platform clock's pace).
    const auto& shortMusic = oggtest::music(44100 / 4);
    sound->setMusicData(shortMusic.data(), shortMusic.size());
    sound->play();
    resetTime();
    // The music is 44100/4 frames (0.25 s), so at 0.2 s it is still playing.
    advance(0.2);
    sound->update();
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_NEAR(getTime(), 0.2, 0.001);
    // At 0.26 s its last frame has been played, and update() notices the end.
    advance(0.06);
    sound->update();
    ASSERT_FALSE(sound->isPlaying());
    EXPECT_EQ(getTime(), 0.0);
}
