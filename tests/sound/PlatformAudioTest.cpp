#include "platform/audio/SoundBuffer.h"
#include "platform/os/Clock.h"
#include "platform/os/CriticalSection.h"
#include "platform/os/Event.h"
#include "platform/os/Thread.h"
#include "platform/win/WindowHandle.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/StopSignalScope.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using platform::SoundBuffer;

namespace {

constexpr unsigned kOneSecond = 44100 * 4;

// A hand-driven clock for the silent backend and the counter.
class FakeClock {
public:
    FakeClock()
    {
        m_previous = platform::setClockSource([this] { return m_now.load(); });
    }
    ~FakeClock() { platform::setClockSource(m_previous); }
    void advanceMs(std::int64_t ms) { m_now += ms * 1000000; }

private:
    std::atomic<std::int64_t> m_now{5000000000};
    platform::ClockSource m_previous;
};

unsigned playCursor(const SoundBuffer& buffer)
{
    unsigned play = 0;
    unsigned write = 0;
    EXPECT_TRUE(buffer.getCurrentPosition(&play, &write));
    EXPECT_EQ(play % 4, 0u);
    return play / 4;
}

} // namespace

TEST(SoundBufferTest, WriteAndReadContinueAtTheStartPastTheEnd)
{
    SoundBuffer buffer(kOneSecond, false);
    ASSERT_EQ(buffer.size(), kOneSecond);
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);

    // 400 bytes at the end, the other 600 at the start.
    ASSERT_TRUE(buffer.write(kOneSecond - 400, bytes.data(), 1000));
    std::vector<std::uint8_t> tail(400);
    std::vector<std::uint8_t> head(600);
    ASSERT_TRUE(buffer.read(kOneSecond - 400, tail.data(), 400));
    ASSERT_TRUE(buffer.read(0, head.data(), 600));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin() + 400));
    std::vector<std::uint8_t> whole(1000);
    ASSERT_TRUE(buffer.read(kOneSecond - 400, whole.data(), 1000));
    EXPECT_EQ(whole, bytes);
    // Nothing beyond the range moved.
    std::uint8_t after = 0xFF;
    ASSERT_TRUE(buffer.read(600, &after, 1));
    EXPECT_EQ(after, 0);

    struct Bad {
        unsigned offset, bytes;
    } bad[] = {{0, 0}, {0, kOneSecond + 4}, {kOneSecond, 4}};
    std::vector<std::uint8_t> big(kOneSecond + 4);
    for (const Bad& b : bad) {
        EXPECT_FALSE(buffer.write(b.offset, big.data(), b.bytes)) << b.offset << " " << b.bytes;
        EXPECT_FALSE(buffer.read(b.offset, big.data(), b.bytes)) << b.offset << " " << b.bytes;
    }
}

TEST(SoundBufferTest, AWriteWaitsWhileTheDeviceCopiesAChunk)
{
    // The device's chunk is copied under the buffer's lock (the tap runs inside that copy);
    // a write started meanwhile lands only after it, so the device never reads bytes half
    // written. The write cannot end while the tap holds the chunk, however slow the machine;
    // the wait only gives a write that took no lock time to show itself.
    SoundBuffer buffer(kOneSecond, SoundBuffer::TestDevice{0});
    std::atomic<bool> writerStarted{false};
    std::atomic<bool> written{false};
    bool writtenInsideTheCopy = false;
    bool chunkSeen = false;
    std::thread writer;
    std::vector<std::uint8_t> music(kOneSecond, 0x11);
    buffer.setOutputTap([&](const std::uint8_t*, unsigned, std::int64_t) {
        if (chunkSeen)
            return;
        chunkSeen = true;
        writer = std::thread([&] {
            writerStarted = true;
            buffer.write(0, music.data(), kOneSecond);
            written = true;
        });
        while (!writerStarted)
            std::this_thread::yield();
        for (int i = 0; i < 100 && !written; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writtenInsideTheCopy = written;
    });
    buffer.play();
    ASSERT_TRUE(buffer.consume(nullptr, 512));
    writer.join();
    EXPECT_TRUE(chunkSeen);
    EXPECT_FALSE(writtenInsideTheCopy) << "the ring was rewritten while the device copied from it";
    EXPECT_TRUE(written);
    // The next chunk plays what was written.
    std::vector<std::uint8_t> out(512 * 4);
    ASSERT_TRUE(buffer.consume(out.data(), 512));
    EXPECT_EQ(out[0], 0x11);
}

TEST(SoundBufferTest, AReadSeesOneWriteWhole)
{
    // A writer rewrites the whole ring 3,000 times, each time with one value throughout; a
    // reader copies the whole ring out until the writer is done, 3,000 times at least. Every
    // read holds one write's value throughout, because it takes the lock the write holds;
    // without it most reads that run beside a write hold parts of two. Each thread counts its
    // own work, so the test takes as long as the machine needs for it.
    SoundBuffer buffer(kOneSecond, false);
    constexpr int kValues = 4;
    constexpr int kEach = 3000;
    std::vector<std::vector<std::uint16_t>> pattern(kValues + 1);
    for (int v = 0; v <= kValues; ++v)
        pattern[v].assign(kOneSecond / 2, std::uint16_t(v * 0x0101));
    std::atomic<bool> written{false};
    std::thread writer([&] {
        for (int n = 0; n < kEach; ++n)
            buffer.write(0, pattern[n % kValues + 1].data(), kOneSecond);
        written = true;
    });
    std::vector<std::uint16_t> seen(kOneSecond / 2);
    int reads = 0;
    int torn = 0;
    while (reads < kEach || !written.load()) {
        ASSERT_TRUE(buffer.read(0, seen.data(), kOneSecond));
        ++reads;
        const int value = (seen[0] & 0xFF) <= kValues ? seen[0] & 0xFF : 0;
        torn += std::memcmp(seen.data(), pattern[value].data(), kOneSecond) != 0;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << torn << " of " << reads << " reads held parts of two writes";
}

TEST(SoundBufferTest, FramesWrittenForATurnPlayOnThatTurnOnly)
{
    // A ring of 1,000 frames on a test device without a queue. Music frame n (counted from the
    // restart) is written as the sample pair (n + 1, -(n + 1)), so every frame heard says which
    // it is; silence is (0, 0).
    constexpr unsigned kRing = 1000;
    SoundBuffer buffer(kRing * 4, SoundBuffer::TestDevice{0});
    auto frames = [](std::int64_t first, unsigned count) {
        std::vector<std::int16_t> s(count * 2);
        for (unsigned k = 0; k < count; ++k) {
            s[2 * k] = std::int16_t(first + k + 1);
            s[2 * k + 1] = std::int16_t(-(first + k + 1));
        }
        return s;
    };
    // What the device plays next: for each frame, the music frame it holds, or -1 for silence.
    auto heard = [&buffer](unsigned count) {
        std::vector<std::int16_t> out(count * 2);
        EXPECT_TRUE(buffer.consume(reinterpret_cast<std::uint8_t*>(out.data()), count));
        std::vector<long> which(count);
        for (unsigned k = 0; k < count; ++k) {
            EXPECT_EQ(out[2 * k], -out[2 * k + 1]) << "frame " << k << " is whole";
            which[k] = long(out[2 * k]) - 1;
        }
        return which;
    };
    auto run = [](long first, unsigned count) {
        std::vector<long> r(count);
        for (unsigned k = 0; k < count; ++k)
            r[k] = first < 0 ? -1 : first + long(k);
        return r;
    };
    auto join = [](std::vector<long> a, const std::vector<long>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    ASSERT_TRUE(buffer.writeFrames(0, frames(0, kRing).data(), kRing));
    ASSERT_TRUE(buffer.play());
    EXPECT_EQ(heard(kRing), run(0, kRing)) << "the first turn as written";
    EXPECT_EQ(heard(kRing), run(-1, kRing)) << "not written for the second turn: silence, not the first again";
    ASSERT_TRUE(buffer.writeFrames(2000, frames(2000, 500).data(), 500));
    EXPECT_EQ(heard(kRing), join(run(2000, 500), run(-1, 500))) << "half of the third turn written";
    // Written for frames 3,200 to 4,199: from the ring's 200th frame round past its end.
    ASSERT_TRUE(buffer.writeFrames(3200, frames(3200, kRing).data(), kRing));
    EXPECT_EQ(heard(kRing), join(run(-1, 200), run(3200, 800)));
    // A turn behind what was written since, it would write over frames 4,000 on.
    EXPECT_FALSE(buffer.writeFrames(3199, frames(3199, 2).data(), 2));
    EXPECT_EQ(heard(300), join(run(4000, 200), run(-1, 100)));

    // A restart counts from 0 again: what was written for the count before it plays no more.
    ASSERT_TRUE(buffer.setCurrentPosition(0));
    ASSERT_TRUE(buffer.writeFrames(0, frames(0, kRing).data(), kRing));
    EXPECT_EQ(heard(500), run(0, 500));
    // Written ahead of the device past a gap: the ring's frames in the gap still hold the
    // start before, and play as silence.
    ASSERT_TRUE(buffer.setCurrentPosition(0));
    ASSERT_TRUE(buffer.writeFrames(300, frames(300, 200).data(), 200));
    EXPECT_EQ(heard(600), join(join(run(-1, 300), run(300, 200)), run(-1, 100)));
    // Written more than a turn ahead of the device: the frames written over are silence.
    ASSERT_TRUE(buffer.setCurrentPosition(0));
    ASSERT_TRUE(buffer.writeFrames(0, frames(0, kRing).data(), kRing));
    ASSERT_TRUE(buffer.writeFrames(kRing, frames(kRing, 500).data(), 500));
    EXPECT_EQ(heard(kRing + 500), join(run(-1, 500), run(500, kRing)));
    ASSERT_TRUE(buffer.setCurrentPosition(0));
    EXPECT_EQ(heard(kRing), run(-1, kRing)) << "after a new start";
    ASSERT_TRUE(buffer.writeFrames(1000, frames(1000, 300).data(), 300));
    EXPECT_EQ(heard(400), join(run(1000, 300), run(-1, 100)));
    // So does a stop: frames 1,000 to 1,299 of the count before it are not heard after it.
    ASSERT_TRUE(buffer.stop());
    ASSERT_TRUE(buffer.play());
    EXPECT_EQ(heard(kRing), run(-1, kRing)) << "after a stop";
    EXPECT_EQ(heard(kRing), run(-1, kRing)) << "a turn after a stop";

    // Written by offset, as a plain looping buffer: it plays on every turn.
    ASSERT_TRUE(buffer.write(0, frames(7, kRing).data(), kRing * 4));
    const std::vector<long> loop = heard(kRing);
    EXPECT_EQ(loop, heard(kRing));
    EXPECT_NE(loop, run(-1, kRing));

    struct Bad {
        std::int64_t first;
        unsigned count;
    } bad[] = {{-1, 10}, {0, 0}, {0, kRing + 1}};
    const std::vector<std::int16_t> many = frames(0, kRing + 1);
    for (const Bad& b : bad)
        EXPECT_FALSE(buffer.writeFrames(b.first, many.data(), b.count)) << b.first << " " << b.count;
}

TEST(SoundBufferTest, VolumeIsHundredthsOfDecibel)
{
    struct Row {
        long volume;
        float gain;
    } rows[] = {{0, 1.0f}, {-2000, 0.1f}, {-5000, 0.0031623f}, {-10000, 0.0f}, {-20000, 0.0f}, {500, 1.0f}};
    for (const Row& row : rows)
        EXPECT_NEAR(SoundBuffer::volumeToGain(row.volume), row.gain, row.gain * 1e-4f + 1e-7f) << row.volume;

    SoundBuffer buffer(kOneSecond, false);
    EXPECT_EQ(buffer.getVolume(), 0);
    buffer.setVolume(-5000);
    EXPECT_EQ(buffer.getVolume(), -5000);
    buffer.setVolume(-12000);
    EXPECT_EQ(buffer.getVolume(), SoundBuffer::kVolumeMin);
    buffer.setVolume(100);
    EXPECT_EQ(buffer.getVolume(), SoundBuffer::kVolumeMax);
}

TEST(SoundBufferTest, SilentCursorFollowsTheClock)
{
    FakeClock clock;
    SoundBuffer buffer(kOneSecond, false);
    EXPECT_EQ(buffer.backend(), SoundBuffer::Backend::Silent);
    EXPECT_EQ(playCursor(buffer), 0u);
    clock.advanceMs(300);
    EXPECT_EQ(playCursor(buffer), 0u) << "a stopped buffer keeps its cursor";

    ASSERT_TRUE(buffer.play());
    EXPECT_TRUE(buffer.isPlaying());
    clock.advanceMs(500);
    EXPECT_EQ(playCursor(buffer), 22050u);
    clock.advanceMs(700);
    EXPECT_EQ(playCursor(buffer), (44100u * 12 / 10) % 44100) << "the cursor wraps round the ring";

    ASSERT_TRUE(buffer.stop());
    const unsigned stopped = playCursor(buffer);
    EXPECT_EQ(stopped, 8820u);
    clock.advanceMs(1000);
    EXPECT_EQ(playCursor(buffer), stopped);
    ASSERT_TRUE(buffer.play());
    clock.advanceMs(100);
    EXPECT_EQ(playCursor(buffer), stopped + 4410) << "playback continues where it stopped";

    ASSERT_TRUE(buffer.setCurrentPosition(0));
    EXPECT_EQ(playCursor(buffer), 0u);
    clock.advanceMs(10);
    EXPECT_EQ(playCursor(buffer), 441u);
    EXPECT_FALSE(buffer.setCurrentPosition(kOneSecond));
}

TEST(SoundBufferTest, DeviceCursorFollowsWhatTheDeviceTookAndMovesBetweenItsCalls)
{
    // SDL's dummy driver paces its callbacks like a device; any real driver does too.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SoundBuffer buffer(kOneSecond, true);
    if (buffer.backend() != SoundBuffer::Backend::Device)
        GTEST_SKIP() << "no SDL audio driver opens here";
    // The granted device buffer is the output's delay, except where each chunk is written out
    // as it is handed over.
    const std::string driver = SDL_GetCurrentAudioDriver();
    EXPECT_GT(buffer.chunkFrames(), 0u);
    EXPECT_EQ(buffer.queueFrames(), driver == "dummy" || driver == "disk" ? 0u : buffer.chunkFrames()) << driver;

    // The device's own count of what it took: every reading is held against it, not against
    // the clock, so a callback thread held up by a busy machine only slows the test.
    std::atomic<std::int64_t> taken{0};
    buffer.setOutputTap([&taken](const std::uint8_t*, unsigned size, std::int64_t) { taken += size / 4; });
    ASSERT_TRUE(buffer.play());
    // Chunks before this were silence, give or take the one handed over meanwhile.
    const std::int64_t atPlay = taken.load();
    const std::int64_t chunk = buffer.chunkFrames();
    const std::int64_t queue = buffer.queueFrames();
    const std::int64_t ring = 44100;
    std::int64_t heard = 0;
    int inside = 0;
    const std::int64_t guard = platform::monotonicNanoseconds();
    while (taken.load() - atPlay < ring * 4 / 10 || inside == 0) {
        ASSERT_LT(platform::monotonicNanoseconds() - guard, 60000000000) << "the device stopped taking chunks";
        platform::sleepMs(2);
        const std::int64_t before = taken.load() - atPlay;
        const std::int64_t cursor = playCursor(buffer);
        const std::int64_t after = taken.load() - atPlay;
        // The cursor wraps; the device's count says which round it is on.
        const std::int64_t low = before - 2 * chunk - queue;
        std::int64_t now = cursor;
        while (now < low)
            now += ring;
        ASSERT_LE(now, after + chunk) << "the cursor ran ahead of what the device took";
        ASSERT_GE(now, heard) << "the cursor ran backwards";
        heard = now;
        // A cursor that only moved with the device's calls would always stand on a chunk's
        // edge; between calls it moves on with the time.
        inside += heard % chunk != 0;
    }

    ASSERT_TRUE(buffer.stop());
    const unsigned stopped = playCursor(buffer);
    platform::sleepMs(50);
    EXPECT_EQ(playCursor(buffer), stopped);
}

namespace {

// An environment variable set for a scope, and put back as it was after it.
class EnvironmentFor {
public:
    EnvironmentFor(const char* name, const char* value) : m_name(name)
    {
        if (const char* before = std::getenv(name))
            m_before = before;
        m_had = std::getenv(name) != nullptr;
        setenv(name, value, 1);
    }
    ~EnvironmentFor()
    {
        if (m_had)
            setenv(m_name.c_str(), m_before.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    std::string m_name;
    std::string m_before;
    bool m_had = false;
};

// SDL's events for a scope, with the last report of an audio device removed kept as it came.
class RemovalWatch {
public:
    RemovalWatch()
    {
        m_up = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
        SDL_AddEventWatch(&keep, &removal);
    }
    ~RemovalWatch()
    {
        SDL_DelEventWatch(&keep, &removal);
        if (m_up)
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    RemovalWatch(const RemovalWatch&) = delete;
    RemovalWatch& operator=(const RemovalWatch&) = delete;
    bool up() const { return m_up; }

    SDL_Event removal{};

private:
    static int SDLCALL keep(void* removal, SDL_Event* event)
    {
        if (event->type == SDL_AUDIODEVICEREMOVED)
            *static_cast<SDL_Event*>(removal) = *event;
        return 1;
    }
    bool m_up = false;
};

} // namespace

// The sound device gone during the show: SDL's disk driver writing to a file system that takes
// nothing more (/dev/full) reports it removed, as an unplugged card does. The window system's
// events say so once, and the clock goes on from where it was heard at the system clock's pace,
// no longer at the pace of the device's calls (SDL goes on making them, at its own guess).
TEST(SoundBufferTest, ADeviceThatGoesAwayIsSaidOnceAndTheClockGoesOnSilent)
{
    const EnvironmentFor driver("SDL_AUDIODRIVER", "disk");
    const EnvironmentFor file("SDL_DISKAUDIOFILE", "/dev/full");
    const RemovalWatch watch;
    ASSERT_TRUE(watch.up()) << SDL_GetError();
    DebugCapture capture;
    const std::string line = "Sound - the sound device went away; the show goes on silent";
    FakeClock clock;
    SoundBuffer buffer(kOneSecond, true);
    if (buffer.backend() != SoundBuffer::Backend::Device)
        GTEST_SKIP() << "SDL's disk driver does not open here: " << buffer.deviceFailure();
    std::atomic<int> calls{0};
    buffer.setOutputTap([&calls](const std::uint8_t*, unsigned, std::int64_t) { ++calls; });
    ASSERT_TRUE(buffer.play());
    const std::int64_t heardBefore = buffer.progress().heard;
    ASSERT_TRUE(untilOrAMinute([&] {
        platform::windowing::pumpEvents(true, 10);
        return capture.userCount(line) > 0;
    })) << "SDL never reported the device removed";
    EXPECT_TRUE(buffer.deviceLost());

    // The device's calls, where SDL still makes them, no longer move the clock: it stands while
    // the system's clock stands, and moves with it.
    const std::int64_t lostAt = buffer.progress().heard;
    EXPECT_GE(lostAt, heardBefore) << "the clock ran backwards";
    const int callsAtLoss = calls.load();
    ASSERT_TRUE(untilOrAMinute([&] { return calls.load() >= callsAtLoss + 3; }));
    EXPECT_EQ(buffer.progress().heard, lostAt);
    clock.advanceMs(500);
    EXPECT_EQ(buffer.progress().heard, lostAt + 22050);
    EXPECT_EQ(buffer.progress().handedOver, lostAt + 22050);
    EXPECT_TRUE(buffer.isPlaying());

    // The same report once more says nothing new.
    ASSERT_EQ(watch.removal.type, Uint32(SDL_AUDIODEVICEREMOVED));
    SDL_Event again = watch.removal;
    ASSERT_EQ(SDL_PushEvent(&again), 1);
    platform::windowing::pumpEvents(false, 0);
    EXPECT_EQ(capture.userCount(line), 1);
}

TEST(PlatformClockTest, CounterAndFallback)
{
    std::int64_t frequency = 0;
    ASSERT_TRUE(platform::queryPerformanceFrequency(frequency));
    EXPECT_EQ(frequency, 1000000000);
    std::int64_t a = 0;
    std::int64_t b = 0;
    ASSERT_TRUE(platform::queryPerformanceCounter(a));
    platform::sleepMs(3);
    ASSERT_TRUE(platform::queryPerformanceCounter(b));
    EXPECT_GE(b - a, 2000000);

    const bool previous = platform::setPerformanceCounterAvailable(false);
    EXPECT_TRUE(previous);
    EXPECT_FALSE(platform::queryPerformanceCounter(a));
    EXPECT_FALSE(platform::queryPerformanceFrequency(frequency));
    platform::setPerformanceCounterAvailable(true);

    FakeClock clock;
    const std::uint32_t ms = platform::timeGetTime();
    clock.advanceMs(1234);
    EXPECT_EQ(platform::timeGetTime() - ms, 1234u);
}

TEST(PlatformThreadingTest, EventResetsItselfAndLockIsReentrant)
{
    platform::Event event;
    EXPECT_FALSE(event.wait(0));
    event.set();
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0)) << "auto-reset: one wait takes the signal";
    event.set();
    event.reset();
    EXPECT_FALSE(event.wait(5));

    platform::CriticalSection lock;
    std::atomic<int> stage{0};
    lock.enter();
    lock.enter();
    platform::Thread other;
    ASSERT_TRUE(other.start([&] {
        EXPECT_FALSE(lock.tryEnter());
        stage = 1;
        event.wait(-1);
        lock.enter();
        stage = 2;
        lock.leave();
    }));
    EXPECT_FALSE(other.start([] {})) << "one body per thread";
    while (stage.load() != 1)
        platform::sleepMs(1);
    lock.leave();
    EXPECT_EQ(stage.load(), 1);
    lock.leave();
    event.set();
    other.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_FALSE(other.isRunning());
}
