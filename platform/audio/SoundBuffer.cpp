#include "platform/audio/SoundBuffer.h"

#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {

namespace {
// Frames per SDL callback: about 12 ms, short enough that the interpolated cursor rarely
// needs to cap.
constexpr int callbackFrames = 512;
} // namespace

SoundBuffer::SoundBuffer(unsigned bytes, bool useDevice)
    : m_ring(bytes / bytesPerFrame * bytesPerFrame, 0)
{
    if (!useDevice || m_ring.empty())
        return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        outputDebugString((std::string("SoundBuffer - no audio, playing silently: ") + SDL_GetError()).c_str());
        outputDebugString("\n");
        return;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = sampleRate;
    want.format = AUDIO_S16LSB;
    want.channels = channels;
    want.samples = callbackFrames;
    want.callback = &SoundBuffer::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the device wants.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        outputDebugString((std::string("SoundBuffer - no audio device, playing silently: ") + SDL_GetError()).c_str());
        outputDebugString("\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    m_device = device;
    m_backend = Backend::Device;
    SDL_PauseAudioDevice(device, 0);
}

SoundBuffer::~SoundBuffer()
{
    if (m_device != 0) {
        // Waits for a running callback, so nothing reads the ring after this.
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SoundBuffer::lock(unsigned offset, unsigned bytes, void** region1, unsigned* size1, void** region2, unsigned* size2)
{
    const unsigned total = size();
    if (!region1 || !size1 || bytes == 0 || bytes > total || offset >= total)
        return false;
    const unsigned first = std::min(bytes, total - offset);
    *region1 = m_ring.data() + offset;
    *size1 = first;
    if (region2)
        *region2 = first < bytes ? m_ring.data() : nullptr;
    if (size2)
        *size2 = bytes - first;
    return region2 || first == bytes;
}

bool SoundBuffer::unlock(void* region1, unsigned size1, void* region2, unsigned size2)
{
    auto inside = [this](void* p, unsigned n) {
        if (!p)
            return n == 0;
        auto* bytes = static_cast<std::uint8_t*>(p);
        return bytes >= m_ring.data() && bytes + n <= m_ring.data() + m_ring.size();
    };
    return inside(region1, size1) && inside(region2, size2);
}

unsigned SoundBuffer::cursorFramesLocked(std::int64_t now) const
{
    const unsigned frames = size() / bytesPerFrame;
    if (frames == 0)
        return 0;
    if (!m_playing)
        return m_readFrame;
    if (m_backend == Backend::Silent) {
        const std::int64_t elapsed = std::max<std::int64_t>(0, now - m_startTime);
        const std::int64_t advanced = elapsed / 1000 * sampleRate / 1000000;
        return static_cast<unsigned>((m_readFrame + advanced) % frames);
    }
    if (!m_haveChunk)
        return m_readFrame;
    const std::int64_t elapsed = std::max<std::int64_t>(0, now - m_chunkTime);
    const std::int64_t advanced = std::min<std::int64_t>(elapsed / 1000 * sampleRate / 1000000, m_chunkFrames);
    return static_cast<unsigned>((m_chunkFrame + advanced) % frames);
}

bool SoundBuffer::play()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_playing)
        return true;
    m_playing = true;
    m_haveChunk = false;
    m_startTime = monotonicNanoseconds();
    return true;
}

bool SoundBuffer::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_playing)
        return true;
    // Keep the cursor where playback was heard, so a restart continues from there.
    m_readFrame = cursorFramesLocked(monotonicNanoseconds());
    m_playing = false;
    m_haveChunk = false;
    return true;
}

bool SoundBuffer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing;
}

bool SoundBuffer::getCurrentPosition(unsigned* playBytes, unsigned* writeBytes) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const unsigned frame = cursorFramesLocked(monotonicNanoseconds());
    if (playBytes)
        *playBytes = frame * bytesPerFrame;
    if (writeBytes) {
        const unsigned frames = size() / bytesPerFrame;
        *writeBytes = frames ? (frame + (m_playing ? callbackFrames : 0)) % frames * bytesPerFrame : 0;
    }
    return true;
}

bool SoundBuffer::setCurrentPosition(unsigned bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bytes >= size())
        return false;
    m_readFrame = bytes / bytesPerFrame;
    m_haveChunk = false;
    m_startTime = monotonicNanoseconds();
    return true;
}

bool SoundBuffer::setVolume(long hundredthsOfDecibel)
{
    const long volume = std::clamp(hundredthsOfDecibel, volumeMin, volumeMax);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
    m_gain = volumeToGain(volume);
    return true;
}

long SoundBuffer::getVolume() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

float SoundBuffer::volumeToGain(long hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= volumeMin)
        return 0.0f;
    if (hundredthsOfDecibel >= volumeMax)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

void SoundBuffer::audioCallback(void* user, std::uint8_t* stream, int length)
{
    static_cast<SoundBuffer*>(user)->drain(stream, length);
}

void SoundBuffer::drain(std::uint8_t* stream, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const unsigned frames = size() / bytesPerFrame;
    if (!m_playing || frames == 0 || length <= 0) {
        std::memset(stream, 0, static_cast<size_t>(std::max(length, 0)));
        return;
    }
    const unsigned wanted = static_cast<unsigned>(length) / bytesPerFrame;
    m_chunkFrame = m_readFrame;
    m_chunkFrames = wanted;
    m_chunkTime = monotonicNanoseconds();
    m_haveChunk = true;

    unsigned written = 0;
    while (written < wanted) {
        const unsigned run = std::min(wanted - written, frames - m_readFrame);
        std::uint8_t* out = stream + written * bytesPerFrame;
        const std::uint8_t* in = m_ring.data() + m_readFrame * bytesPerFrame;
        if (m_gain >= 1.0f) {
            std::memcpy(out, in, run * bytesPerFrame);
        } else {
            for (unsigned i = 0; i < run * channels; ++i) {
                std::int16_t sample;
                std::memcpy(&sample, in + i * 2, 2);
                sample = static_cast<std::int16_t>(std::lround(sample * m_gain));
                std::memcpy(out + i * 2, &sample, 2);
            }
        }
        written += run;
        m_readFrame = (m_readFrame + run) % frames;
    }
    const unsigned tail = static_cast<unsigned>(length) - wanted * bytesPerFrame;
    if (tail)
        std::memset(stream + wanted * bytesPerFrame, 0, tail);
}

} // namespace platform
