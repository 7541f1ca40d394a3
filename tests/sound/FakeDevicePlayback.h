#pragma once

#include "app/SoundSystem.h"
#include "platform/os/Clock.h"

#include <cstdint>
#include <memory>
#include <vector>

// A sound system playing into a test device on a hand-moved clock. The device asks for a
// chunk every chunk period (at a chosen speed, from before playback starts, as an audio
// callback does) and holds a queue of a chosen size; the sound thread's pass runs every
// update interval. Nothing moves between the events that runTo() plays out in time order, so
// every reading can be held against what the device has really played.
class FakeDevicePlayback {
public:
    struct Setup {
        unsigned queueFrames = 0;
        unsigned chunkFrames = 256;
        double deviceSpeed = 1.0; // 1.0: 44,100 frames a second
        int updateMs = SoundSystem::kPollIntervalMs;
    };

    explicit FakeDevicePlayback(const Setup& setup);
    ~FakeDevicePlayback();
    FakeDevicePlayback(const FakeDevicePlayback&) = delete;
    FakeDevicePlayback& operator=(const FakeDevicePlayback&) = delete;

    void load(int musicFrames);
    // Music given as its bytes (a damaged file, say): musicEnd() is then where its check says
    // the music stops.
    void load(const std::vector<unsigned char>& bytes);
    void play();
    void seek(std::int64_t frames);
    void skip(std::int64_t frames);
    void pause();
    void resume();
    // The device makes no call for this long from now (an underrun: it plays out its last chunk
    // and then nothing).
    void stallDevice(double seconds);
    // The sound thread makes no pass for this long from now (a busy machine).
    void stallThread(double seconds);
    // Plays out device calls and thread passes up to rig time t (seconds from the rig's start).
    void runTo(double seconds);
    double now() const;

    // The frame being heard now by the device's account: where playback last (re)started plus
    // what it has played since, less its queue; the held frame while paused.
    double heardFrames() const;
    // The frame after the music's last.
    std::int64_t musicEnd() const { return m_musicFrames; }
    // What the device took since playback last (re)started (16-bit stereo, in the order taken),
    // and the music frame it (re)started at: the k-th frame taken is heard when heardFrames()
    // reads restartFrame() + k.
    const std::vector<std::int16_t>& takenSinceRestart() const { return m_taken; }
    std::int64_t restartFrame() const { return m_restartFrame; }

    SoundSystem& sound() { return *m_sound; }

private:
    void restarted(std::int64_t frame);
    std::int64_t chunkNanoseconds() const;

    Setup m_setup;
    std::int64_t m_start = 1000000000000;
    std::int64_t m_now = m_start;
    platform::ClockSource m_previousClock;
    std::unique_ptr<SoundSystem> m_sound;
    std::int64_t m_musicFrames = 0;

    std::int64_t m_nextCall = m_start;
    std::int64_t m_nextUpdate = 0;
    // Since the last (re)start: its frame, the device calls that took music, the last one's time.
    std::int64_t m_restartFrame = 0;
    std::int64_t m_callsSinceRestart = 0;
    std::int64_t m_lastCall = 0;
    bool m_paused = false;
    std::int64_t m_heldFrame = 0;
    std::vector<std::int16_t> m_taken;
};

// The devices a position is held against: with and without a queue, the thread's passes on
// and off the chunks' beat, a device off the nominal rate.
struct FakeDevice {
    const char* name;
    FakeDevicePlayback::Setup setup;
};
extern const std::vector<FakeDevice> fakeDevices;

// A reading of the position, and the frame the device was playing then by its own account.
struct HeardReading {
    std::int64_t position;
    double heard;
};

// Reads the position every step up to `until`, each reading held against the device's account
// (within a millisecond) and against the one before (never backwards). keepEvery > 0 keeps
// every keepEvery-th reading in kept.
void followTo(FakeDevicePlayback& rig, double until, double step, std::int64_t& previous,
              std::vector<HeardReading>* kept = nullptr, int keepEvery = 0);
