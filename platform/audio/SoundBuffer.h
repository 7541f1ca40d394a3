#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// A looping secondary sound buffer shaped like the one the engine streams into: a ring of
// 16-bit signed little-endian stereo frames at 44,100 Hz that plays round and round while
// started. Two backends:
//   Device - drained by an SDL audio callback (any SDL driver: a sound card, "dummy", or
//            "disk" which writes what was played to SDL_DISKAUDIOFILE);
//   Silent - no device: the play cursor follows the platform clock and nothing is heard.
// The play cursor moves smoothly between callbacks (interpolated from the time of the last
// one), so a reader sampling it every few milliseconds sees a steady clock.
class SoundBuffer {
public:
    enum class Backend { Device, Silent };

    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;
    static constexpr int bytesPerFrame = 4;
    // Volume in hundredths of a decibel, from silent to full.
    static constexpr long volumeMin = -10000;
    static constexpr long volumeMax = 0;

    // Opens the default SDL audio device when useDevice is set; when none opens, or with
    // useDevice false, the buffer is silent. bytes is rounded down to whole frames.
    SoundBuffer(unsigned bytes, bool useDevice);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    Backend backend() const { return m_backend; }
    unsigned size() const { return static_cast<unsigned>(m_ring.size()); }

    // Write access to bytes [offset, offset + bytes) of the ring; a range running past the
    // end continues at the start in the second region (second pointer null when it does not).
    // False for an empty or oversized range or an offset outside the ring.
    bool lock(unsigned offset, unsigned bytes, void** region1, unsigned* size1, void** region2, unsigned* size2);
    bool unlock(void* region1, unsigned size1, void* region2, unsigned size2);

    // Starts looping playback at the play cursor; stop() keeps the cursor where playback was.
    bool play();
    bool stop();
    bool isPlaying() const;

    // Play cursor in bytes (always a whole frame); the write cursor is where it is safe to write.
    bool getCurrentPosition(unsigned* playBytes, unsigned* writeBytes) const;
    bool setCurrentPosition(unsigned bytes);

    // Clamped to volumeMin..volumeMax.
    bool setVolume(long hundredthsOfDecibel);
    long getVolume() const;
    // 0 at volumeMin or below, else 10^(volume / 2000).
    static float volumeToGain(long hundredthsOfDecibel);

private:
    static void audioCallback(void* user, std::uint8_t* stream, int length);
    void drain(std::uint8_t* stream, int length);
    unsigned cursorFramesLocked(std::int64_t now) const;

    Backend m_backend = Backend::Silent;
    std::uint32_t m_device = 0;
    std::vector<std::uint8_t> m_ring;

    mutable std::mutex m_mutex;
    bool m_playing = false;
    long m_volume = volumeMax;
    float m_gain = 1.0f;
    // Frame where the next callback reads (device) or where playback started (silent).
    unsigned m_readFrame = 0;
    // The last callback's chunk: its first frame, length and the time it was handed over.
    bool m_haveChunk = false;
    unsigned m_chunkFrame = 0;
    unsigned m_chunkFrames = 0;
    std::int64_t m_chunkTime = 0;
    // Silent backend: the clock when playback started.
    std::int64_t m_startTime = 0;
};

} // namespace platform
