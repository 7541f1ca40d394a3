#pragma once

#include "app/MusicCheck.h"
#include "core/String.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/os/CriticalSection.h"
#include "platform/os/Event.h"
#include "platform/os/Thread.h"
#include "platform/win/MessageQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Plays the one music file: the whole Ogg Vorbis file sits in memory, the platform's music
// stream decodes it from there (converted to the output's 44,100 Hz stereo when it has another
// rate or one channel), and a thread of our own streams it into a one-second looping sound
// buffer, refilling the half the device has just read. Where playback stands is counted in
// whole frames since it (re)started, never read off a place in the ring: a thread that comes
// late by turns of the ring still knows which music is due, skips the decoder ahead to it,
// and the frames it missed are heard as silence, never as music heard before. The play
// position in sample frames since the start of the music is the demo clock's source: it is
// the frame being heard (the output's delay taken off), read off the device's own count at
// each call, so the picture keeps to what is heard however late the thread comes.
class SoundSystem {
public:
    static constexpr int kBufferFrames = 44100;
    static constexpr int kHalfFrames = kBufferFrames / 2;
    static constexpr int kBytesPerFrame = 4;
    // How often the thread wakes to refill and to see whether the music's end was heard.
    static constexpr int kPollIntervalMs = 10;
    // The refill thread's name, as the system lists it.
    static constexpr const char* kThreadName = "demo sound";

    SoundSystem();
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // The drivers of the setup dialog: 0 "NoSound", 1 "OGGVORBIS - DirectSound".
    static int getDriverCount();
    static const char* getDriverName(int i);
    void selectDriver(int i);
    bool isDisabled() const { return disabled.load(); }

    // Opens the output (a silent one with "NoSound" or when no audio device opens) and
    // starts the refill thread. Called once at start-up whatever the driver.
    void init(platform::HWND window);
    // Stops and joins the refill thread, closes the decoder and the output. The destructor
    // does it too; calling it first (before SDL shuts down) is tidier.
    void shutdown();

    // Loads name.ogg from the "music" category and opens the decoder; nothing when disabled.
    void setMP3Source(const String& name);
    // The same from bytes already in memory (copied); name names them. The bytes are read
    // through once first (getMusicCheck says what they hold). Music that cannot be played
    // plays as silence that has no end, so the clock runs as if it were heard; music damaged
    // partway ends where decoding stops.
    void setMusicData(const void* bytes, std::size_t size, const String& name = "music");
    // What the loaded music holds (found false before any).
    const MusicCheck& getMusicCheck() const { return musicCheck; }

    // The music file name (the "music" category) read through, whatever the driver: a
    // render-out lasts as long as it plays. found false when there is no such file.
    static MusicCheck checkMusicFile(const String& name);

    void play();
    // Frames since the start of the music, as heard: the frames the device has taken since
    // playback (re)started, read now, less what it still holds, from where it (re)started;
    // never past the music's end. 0 when disabled, with no music or once the music has ended
    // (the refill thread's next pass after its last frame was heard); the position where it
    // stopped while paused. Never runs backwards between two seeks.
    // The main thread's, as the seeks and the pauses are. Another thread reading it during a
    // seek or a resume would see the frame of the previous (re)start for up to 0.1 s (from the
    // device's stop to the new start, across the decoder's seek; under a millisecond measured
    // on the bundled music); the program never reads it from another thread.
    std::int64_t getPosition() const;
    void setPosition(std::int64_t frames);
    void setPaused(bool pause);
    bool isPaused() const { return paused.load(); }
    bool isPlaying() const { return playing.load(); }
    bool isLoaded() const { return loaded; }
    // The loaded music's name: its file's path when it came from setMP3Source.
    const String& getMusicName() const { return musicName; }
    void skip(std::int64_t frames);
    // 1.0 full, 0.0 silent: the output volume becomes v * 10000 - 10000 hundredths of a dB.
    void setVolume(float v);
    long getVolume() const;
    int getSampleRate() const { return sampleRate; }
    // The output in use (null before init).
    platform::SoundBuffer* getBuffer() const { return buffer.get(); }

    // One pass of the sound thread: see how far the device has played, refill the half just
    // read (late, from the frame the device reads next), end the music once its last frame
    // is heard.
    void update();

    // Passes the sound thread has completed: tests wait on the thread's own progress rather
    // than on the clock, which a loaded machine makes unreliable.
    std::uint64_t getPassCount() const { return passCount.load(); }

    // Tests: keep the output silent even when an audio device exists (call before init).
    void setUseDevice(bool use) { useDevice = use; }
    // Tests: play into a test device holding queueFrames (driven through getBuffer()->consume)
    // and run no thread: the test calls update() itself. Call before init.
    void setTestOutput(unsigned queueFrames)
    {
        testOutput = true;
        testQueueFrames = queueFrames;
    }

private:
    void threadLoop();
    // frameCount frames of music for the frames from fromFrame on since playback (re)started.
    void fill(std::int64_t fromFrame, int frameCount);
    // Before a fill that comes late: the decoder stands at the music frame that is due.
    void skipTo(std::int64_t musicFrame);
    void decodeInto(unsigned char* destination, unsigned bytes);
    bool check(bool ok);
    // Playback (re)starts at frames: the decoder is there and the ring is full from there.
    void restartAt(std::int64_t frames);
    // Sets the clock's end: the music's last frame as far as it is known.
    void updateClockEnd();
    // Where the loaded music stops, by its check: its end, or where it cannot be decoded on.
    std::int64_t checkedEnd() const;

    std::atomic<bool> disabled{false};
    std::unique_ptr<unsigned char[]> music;
    std::size_t musicSize = 0;
    bool loaded = false;
    String musicName;
    MusicCheck musicCheck;
    // The music's decoding failure is logged once.
    bool damageReported = false;
    // Until init nothing is paused (the program-wide object starts all zero).
    std::atomic<bool> paused{false};
    std::int64_t savedPosition = 0;
    std::atomic<bool> playing{false};
    std::unique_ptr<platform::SoundBuffer> buffer;
    platform::Event wakeEvent;
    platform::Thread thread;
    std::atomic<bool> quitThread{false};
    std::atomic<std::uint64_t> passCount{0};
    platform::HWND window = nullptr;
    int bufferLength = kBufferFrames;
    int sampleRate = 44100;
    platform::MusicStream decoder;
    // What a refill decodes before it is copied into the ring in one go.
    std::vector<unsigned char> decoded;
    bool useDevice = true;
    bool testOutput = false;
    unsigned testQueueFrames = 0;

    // Shared with the refill thread; all guarded by the sound lock. filledTo counts, from the
    // last (re)start, the frames the ring has been given.
    platform::CriticalSection soundLock;
    std::int64_t filledTo = 0;
    // True once the output runs: the thread keeps refilling (with silence after the end) so
    // the last second of music is not looped for ever.
    bool started = false;
    // The frame the decoder gives next, and once it has reached the end of the stream, the
    // frame after the music's last (the music ends when that is heard).
    std::int64_t decodedFrame = 0;
    bool decoderEnded = false;

    // What the clock takes beside the device's count, under a lock of its own (the sound lock
    // is held while a refill decodes): its origin, the music frame playback last (re)started
    // at, set at once with the device's restart (written under both locks, so the refill thread
    // reads it under the sound lock); and its end, the music's last frame once known (-1
    // before, and for music with no end).
    struct ClockSpan {
        std::int64_t origin = 0;
        std::int64_t end = -1;
    };
    mutable std::mutex clockLock;
    ClockSpan clockSpan;
};

// The program's one sound system.
extern SoundSystem soundSystem;
