#include "tests/sound/FakeDevicePlayback.h"

#include "app/DemoClock.h"

#include <gtest/gtest.h>

#include <cmath>

// The music position (and the demo clock on it) against what a test device has really played,
// on a hand-moved clock: the frame being heard, carried forward smoothly between the sound
// thread's passes, ending when the last frame is heard.

namespace {

constexpr double kRate = 44100.0;
constexpr double kOneMs = kRate / 1000.0;

} // namespace

TEST(HeardPositionTest, PositionIsWhatTheDeviceConsumedLessItsQueue)
{
    for (const FakeDevice& c : fakeDevices) {
        SCOPED_TRACE(c.name);
        FakeDevicePlayback rig(c.setup);
        rig.load(3 * 44100);
        rig.runTo(0.0123); // the device has been running, playing silence
        rig.play();
        EXPECT_EQ(rig.sound().getPosition(), 0);
        std::int64_t previous = 0;
        // An uneven step, so the readings fall everywhere between device calls and passes;
        // two and a half seconds cross the ring's wrap twice.
        followTo(rig, 2.5, 0.0017, previous);
        if (c.setup.queueFrames == 0) {
            EXPECT_NEAR(double(rig.sound().getPosition()), (rig.now() - 0.0123) * kRate * c.setup.deviceSpeed,
                        c.setup.chunkFrames + kOneMs);
        }
        EXPECT_TRUE(rig.sound().isPlaying());
    }
}

TEST(HeardPositionTest, TheClockNeverStepsBackAsPlaybackStarts)
{
    // Read every 0.1 ms through the first 60 ms after each start: play, a seek ahead, a resume
    // and a skip ahead. The device takes its first chunks and plays out its queue meanwhile;
    // the clock reads the place it starts at, then follows the device, never falling back.
    enum Start { PLAY, SEEK, RESUME, SKIP };
    const struct {
        Start start;
        const char* name;
    } starts[] = {{PLAY, "play"}, {SEEK, "a seek ahead"}, {RESUME, "a resume"}, {SKIP, "a skip ahead"}};
    for (const FakeDevice& c : fakeDevices) {
        for (const auto& s : starts) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.name);
            FakeDevicePlayback rig(c.setup);
            rig.load(4 * 44100);
            rig.runTo(0.0071);
            rig.play();
            std::int64_t previous = 0;
            if (s.start != PLAY) {
                followTo(rig, 0.5, 0.0029, previous);
                if (s.start == SEEK)
                    rig.seek(2 * 44100);
                if (s.start == RESUME) {
                    rig.pause();
                    rig.runTo(rig.now() + 0.3);
                    rig.resume();
                }
                if (s.start == SKIP)
                    rig.skip(44100);
                previous = rig.sound().getPosition();
                EXPECT_NEAR(double(previous), rig.heardFrames(), kOneMs) << "the place it starts at reads at once";
            }
            followTo(rig, rig.now() + 0.06, 0.0001, previous);
        }
    }
}

TEST(HeardPositionTest, SeeksPausesAndSkipsReadTheNewPlaceAtOnce)
{
    for (const FakeDevice& c : fakeDevices) {
        SCOPED_TRACE(c.name);
        FakeDevicePlayback rig(c.setup);
        rig.load(6 * 44100);
        rig.play();
        std::int64_t previous = 0;
        followTo(rig, 0.8, 0.0031, previous);

        rig.seek(3 * 44100);
        EXPECT_EQ(rig.sound().getPosition(), 3 * 44100) << "a seek reads its frame at once";
        previous = 3 * 44100;
        followTo(rig, 1.5, 0.0031, previous);

        rig.pause();
        const std::int64_t held = rig.sound().getPosition();
        EXPECT_NEAR(double(held), rig.heardFrames(), kOneMs) << "the pause holds the frame being heard";
        rig.runTo(2.5);
        rig.seek(2 * 44100); // while paused: moves the held frame
        EXPECT_EQ(rig.sound().getPosition(), 2 * 44100);
        rig.seek(held);
        rig.resume();
        EXPECT_EQ(rig.sound().getPosition(), held) << "resuming starts where the pause held";
        previous = held;
        followTo(rig, 3.2, 0.0031, previous);

        rig.skip(-10 * 44100);
        EXPECT_EQ(rig.sound().getPosition(), 0) << "skipping back stops at the start";
        previous = 0;
        followTo(rig, 3.9, 0.0031, previous);
        const std::int64_t before = rig.sound().getPosition();
        rig.skip(44100);
        EXPECT_NEAR(double(rig.sound().getPosition()), double(before + 44100), 1.0);
        previous = rig.sound().getPosition();
        followTo(rig, 4.6, 0.0031, previous);
    }
}

TEST(HeardPositionTest, MusicEndsWhenItsLastFrameIsHeard)
{
    // Music ending inside the first fill, and ending in a refill after the ring has wrapped.
    const int lengths[] = {44100 * 4 / 10, 44100 * 17 / 10};
    for (const FakeDevice& c : fakeDevices) {
        for (int length : lengths) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length) + " frames");
            FakeDevicePlayback rig(c.setup);
            rig.load(length);
            rig.play();
            const double end = double(rig.musicEnd());
            double heardEndAt = -1;
            std::int64_t previous = 0;
            while (rig.sound().isPlaying()) {
                ASSERT_LT(rig.now(), 5.0) << "the music never ended";
                rig.runTo(rig.now() + 0.00025);
                if (heardEndAt < 0 && rig.heardFrames() >= end)
                    heardEndAt = rig.now();
                if (!rig.sound().isPlaying())
                    break;
                const std::int64_t position = rig.sound().getPosition();
                ASSERT_LE(double(position), end) << "never past the music's end";
                ASSERT_GE(position, previous) << "the clock fell back at " << rig.now() << " s, before the end was heard";
                previous = position;
            }
            ASSERT_GE(heardEndAt, 0.0) << "the music ended at " << rig.now() << " s before its last frame was heard";
            EXPECT_LE(rig.now() - heardEndAt, c.setup.updateMs / 1000.0 + 0.00025)
                << "no later than one pass of the thread after the last frame";
            EXPECT_EQ(rig.sound().getPosition(), 0);
        }
    }
}

TEST(HeardPositionTest, AStalledDeviceHoldsTheClock)
{
    // The device makes no call for 0.2 s (an underrun): it plays out its last chunk, then
    // nothing, and the clock stands with it, neither running on nor falling back.
    for (const FakeDevice& c : fakeDevices) {
        SCOPED_TRACE(c.name);
        FakeDevicePlayback rig(c.setup);
        rig.load(3 * 44100);
        rig.play();
        std::int64_t previous = 0;
        followTo(rig, 1.0, 0.0023, previous);
        rig.stallDevice(0.2);
        const std::int64_t stood = std::llround(rig.heardFrames()) + c.setup.chunkFrames;
        followTo(rig, 1.19, 0.0023, previous);
        EXPECT_LE(previous, stood) << "the clock ran on past the chunk the device was playing";
        followTo(rig, 2.0, 0.0023, previous);
    }
}

TEST(HeardPositionTest, EveryFrameStepIsTheTimeThatPassed)
{
    // A 60 Hz loop reading the demo clock, with the thread's passes on and off its beat.
    for (const FakeDevice& c : fakeDevices) {
        SCOPED_TRACE(c.name);
        FakeDevicePlayback rig(c.setup);
        SoundSystem* previousSound = setClockSoundSystem(&rig.sound());
        resetTime();
        rig.load(3 * 44100);
        rig.play();
        const double step = 1.0 / 60.0;
        rig.runTo(0.1);
        getFrameDelta();
        for (int frame = 0; frame < 150; ++frame) {
            rig.runTo(0.1 + (frame + 1) * step);
            const double dt = getFrameDelta();
            // The clock follows the device; a device off the nominal rate moves it by as much.
            EXPECT_NEAR(dt, step * c.setup.deviceSpeed, 0.002) << "frame " << frame;
            EXPECT_GT(dt, 0.0) << "frame " << frame;
        }
        resetTime();
        setClockSoundSystem(previousSound);
    }
}

TEST(HeardPositionTest, TestDeviceCursorWaitsForItsQueueAfterARestart)
{
    // Times in frames at 44,100 a second after t0; a queue of 1,000 frames, chunks of 400.
    constexpr std::int64_t kT0 = 5000000000;
    std::int64_t now = kT0;
    auto at = [](std::int64_t frames) { return kT0 + std::int64_t(std::ceil(frames * 1e9 / 44100.0)); };
    platform::ClockSource previous = platform::setClockSource([&now] { return now; });
    platform::SoundBuffer buffer(44100 * 4, platform::SoundBuffer::TestDevice{1000});
    EXPECT_EQ(buffer.backend(), platform::SoundBuffer::Backend::Test);
    EXPECT_EQ(buffer.queueFrames(), 1000u);
    auto cursor = [&buffer](std::int64_t* movesAt) {
        unsigned play = 0;
        EXPECT_TRUE(buffer.getCurrentPosition(&play, nullptr, movesAt));
        return play / 4;
    };
    ASSERT_TRUE(buffer.setCurrentPosition(40000 * 4));
    ASSERT_TRUE(buffer.consume(nullptr, 400)); // a call while stopped: the next is due at 400
    now = at(176);
    ASSERT_TRUE(buffer.play());
    std::int64_t movesAt = 0;
    EXPECT_EQ(cursor(&movesAt), 40000u) << "nothing is heard before the first chunk";
    EXPECT_NEAR(double(movesAt), double(at(400 + 1000)), 1000.0) << "the next call's chunk plays after the queue";

    struct Step {
        std::int64_t time;
        bool call;
        unsigned cursor; // 40,000 + consumed - 1,000, never before 40,000, wrapping at 44,100
    } steps[] = {
        {400, true, 40000},   // the first chunk handed over
        {800, true, 40000},   // 400 consumed, the queue still plays
        {1200, true, 40000},  // 800
        {1500, false, 40100}, // 1,100: the new music is heard
        {1600, true, 40200},  // 1,200
        {2482, false, 40600}, // the next call is late: the cursor waits at the chunk's end
        {2482, true, 40600},  // and does not jump when it comes
    };
    for (const Step& step : steps) {
        now = at(step.time);
        if (step.call) {
            ASSERT_TRUE(buffer.consume(nullptr, 400));
        }
        EXPECT_NEAR(cursor(nullptr), step.cursor, 1) << "at frame time " << step.time;
    }
    for (int k = 1; k <= 13; ++k) {
        now = at(2482 + 400 * k);
        buffer.consume(nullptr, 400);
    }
    EXPECT_NEAR(cursor(nullptr), (40000u + 6800 - 1000) % 44100, 1) << "the cursor wraps round the ring";
    EXPECT_FALSE(platform::SoundBuffer(44100 * 4, false).consume(nullptr, 400)) << "only the test device is driven by hand";
    platform::setClockSource(previous);
}
