#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// A looping secondary sound buffer shaped like the one the engine streams into: a ring of
// 16-bit signed little-endian stereo frames at 44,100 Hz that plays round and round while
// started. Three backends:
//   Device - drained by an SDL audio callback (any SDL driver: a sound card, "dummy", or
//            "disk" which writes what was played to SDL_DISKAUDIOFILE);
//   Silent - no device: the play cursor follows the platform clock and nothing is heard;
//   Test   - a device that takes frames only when consume() is called (tests drive it with
//            their own clock), holding a queue of a chosen size.
// The play cursor is the frame being heard: what the device has consumed minus what it still
// holds queued, never before the frame where playback (re)started. Between two hand-overs it
// moves at the sample rate from the time of the last one, so a reader sampling it every few
// milliseconds sees a steady clock.
// The frames played since the (re)start are counted whole (progress()), so a writer that
// falls behind by turns of the ring still knows where playback stands. A writer may place what
// it writes by those counts (writeFrames): the device then plays a ring frame only on the turn
// it was written for and silence on any other, so a ring the writer has not caught up with
// never plays its old turn again.
// A device that goes away during the run (SDL reports it removed: deviceRemoved) leaves the
// buffer silent from then on: its play cursor goes on from where it was heard, following the
// platform clock as the silent backend's does, and the device's calls for data, where SDL still
// makes them, are given silence and counted no more.
class SoundBuffer {
public:
    enum class Backend { Device, Silent, Test };
    struct TestDevice {
        unsigned queueFrames = 0;
    };

    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBytesPerFrame = 4;
    // Volume in hundredths of a decibel, from silent to full.
    static constexpr long kVolumeMin = -10000;
    static constexpr long kVolumeMax = 0;

    // Opens the default SDL audio device when useDevice is set; when none opens, or with
    // useDevice false, the buffer is silent. bytes is rounded down to whole frames.
    SoundBuffer(unsigned bytes, bool useDevice);
    SoundBuffer(unsigned bytes, TestDevice device);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    Backend backend() const { return m_backend; }
    // Why a device was asked for and none opened (SDL's words); empty otherwise.
    const std::string& deviceFailure() const { return m_deviceFailure; }
    unsigned size() const { return static_cast<unsigned>(m_ring.size()); }
    // Frames the device holds beyond the one it is handed: the granted device buffer on a
    // real output, 0 where output is written at once (SDL's dummy and disk drivers, silent).
    unsigned queueFrames() const { return m_queueFrames; }
    // Frames per hand-over to the device (the granted buffer size; 0 when silent).
    unsigned chunkFrames() const { return m_deviceChunk; }
    // Whether the device went away (deviceRemoved): the buffer plays silently since.
    bool deviceLost() const;

    // SDL's report that the audio output device `device` went away (unplugged, its sound server
    // ended, its file no longer written): the open buffer that plays on it goes silent as above
    // and says so once, as a warning the user sees. False when no buffer of ours plays on it, or
    // it was said already.
    static bool deviceRemoved(std::uint32_t device);

    // Copies size bytes into the ring from offset on, continuing at its start past its end.
    // The device's reads hold the same lock for their copy, so the device never reads bytes
    // half written; the lock is held only for the copy, so a slow writer (a decoder) prepares
    // its bytes first. False for an empty or oversized range or an offset outside the ring.
    bool write(unsigned offset, const void* bytes, unsigned size);
    // The same range copied out (what the device will play from there).
    bool read(unsigned offset, void* bytes, unsigned size) const;
    // frames whole frames for the frames counted from firstFrame on since playback (re)started,
    // written at their place in the ring and played on that turn only (see above). False for
    // more than the ring holds, a negative first frame, or a first frame more than a turn
    // behind the last frame written (it would overwrite later ones).
    bool writeFrames(std::int64_t firstFrame, const void* bytes, unsigned frames);

    // Since playback (re)started, read now: the frame being heard, and the frames handed to the
    // device (the next one it reads; the same as heard where nothing is queued). All 0 while
    // stopped.
    struct Progress {
        std::int64_t heard = 0;
        std::int64_t handedOver = 0;
    };
    Progress progress() const;

    // Starts looping playback at the play cursor; stop() keeps the cursor where playback was
    // heard.
    bool play();
    bool stop();
    bool isPlaying() const;

    // Play cursor in bytes (always a whole frame); the write cursor is where the device reads
    // next. atNs, when given, receives the time from which the cursor moves on at the sample
    // rate: now while it moves, later while it waits at the start for the device's queue.
    bool getCurrentPosition(unsigned* playBytes, unsigned* writeBytes, std::int64_t* atNs = nullptr) const;
    bool setCurrentPosition(unsigned bytes);

    // Clamped to volumeMin..volumeMax.
    bool setVolume(long hundredthsOfDecibel);
    long getVolume() const;
    // 0 at volumeMin or below, else 10^(volume / 2000).
    static float volumeToGain(long hundredthsOfDecibel);
    // Whole frames played at the sample rate in a stretch of nanoseconds (0 when negative).
    static std::int64_t framesIn(std::int64_t ns);

    // Test backend: the device takes the next frames now, as an audio callback would; out
    // (frames * 4 bytes) may be null. False on the other backends.
    bool consume(std::uint8_t* out, unsigned frames);

    // Sees every chunk handed to the device with the time it was handed over (on the audio
    // thread, under the buffer's lock: keep it short). Set it before playing.
    using OutputTap = std::function<void(const std::uint8_t* bytes, unsigned size, std::int64_t atNs)>;
    void setOutputTap(OutputTap tap);

private:
    static void audioCallback(void* user, std::uint8_t* stream, int length);
    void drain(std::uint8_t* stream, int length);
    struct Heard {
        std::int64_t frames; // since the (re)start
        std::int64_t atNs;
    };
    Heard heardLocked(std::int64_t now) const;
    unsigned cursorFramesLocked(std::int64_t now) const;
    void restartLocked(unsigned frame);
    // Written frames count from the restart: a new restart makes the ring hold nothing.
    void forgetWrittenLocked();
    void copyOut(std::uint8_t* out, unsigned first, unsigned frames, std::int64_t frame) const;
    // The play cursor moves with the platform clock: silent, or the device gone.
    bool followsClockLocked() const { return m_backend == Backend::Silent || m_deviceLost; }
    // The device went away: true the first time.
    bool loseDevice();

    Backend m_backend = Backend::Silent;
    std::string m_deviceFailure;
    std::uint32_t m_device = 0;
    std::vector<std::uint8_t> m_ring;
    // What writeFrames gave since the (re)start: the frames from m_writtenFrom up to (not
    // including) m_writtenTo, of which the ring holds the last turn. The writer only moves
    // forward, so one span says it: a write that starts past the span's end starts a new one
    // (what it skipped the device has read already). A ring written by offset plays whatever
    // it holds on every turn (m_plainRing), as does a new one.
    bool m_plainRing = true;
    std::int64_t m_writtenFrom = 0;
    std::int64_t m_writtenTo = 0;
    unsigned m_queueFrames = 0;
    unsigned m_deviceChunk = 0;

    mutable std::mutex m_mutex;
    bool m_playing = false;
    long m_volume = kVolumeMax;
    float m_gain = 1.0f;
    // Frame where playback (re)started, and where the device reads next.
    unsigned m_startFrame = 0;
    unsigned m_readFrame = 0;
    // Frames handed to the device since the (re)start; the last hand-over's length and time.
    std::int64_t m_consumed = 0;
    bool m_haveChunk = false;
    unsigned m_chunkFrames = 0;
    std::int64_t m_chunkTime = 0;
    // The device's last call for data, playing or not: when the next one is due.
    std::int64_t m_nextCallTime = 0;
    bool m_haveCall = false;
    // Following the clock: the clock when playback (re)started, or when the device went away,
    // and the frames heard before that (0 after a restart).
    std::int64_t m_startTime = 0;
    std::int64_t m_clockFrom = 0;
    bool m_deviceLost = false;
    OutputTap m_tap;
};

} // namespace platform
