#include "platform/audio/SoundBuffer.h"

#include "platform/audio/AlsaMessages.h"
#include "platform/audio/RateScale.h"
#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/SdlMessages.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

// Frames per SDL callback asked for: about 12 ms. The device may grant another size.
constexpr int kCallbackFrames = 512;

constexpr std::int64_t kSecond = 1000000000;

std::int64_t nanosecondsFor(std::int64_t frames)
{
    return scaleToRate(frames, SoundBuffer::kSampleRate, kSecond);
}

// Drivers that write each chunk out as it is handed over hold nothing back.
bool writesAtOnce(const char* driver)
{
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
}

// The buffers that play on an open device, for SDL's report that one went away (which comes
// through the window system's events, on the main thread).
struct OpenDevices {
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, SoundBuffer*>> buffers;
};

OpenDevices& openDevices()
{
    // Never destroyed: a buffer may outlive the exit's destructors.
    static OpenDevices& devices = *new OpenDevices;
    return devices;
}

} // namespace

SoundBuffer::SoundBuffer(unsigned bytes, bool useDevice)
    : m_ring(bytes / kBytesPerFrame * kBytesPerFrame, 0)
{
    if (!useDevice || m_ring.empty())
        return;
    // SDL's ALSA driver would print the library's complaints about a missing card on stderr,
    // and its disk driver a notice of its own.
    routeAlsaMessagesToLog();
    routeSdlMessagesToLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_deviceFailure = SDL_GetError();
        outputDebugString((std::string("SoundBuffer - no audio, playing silently: ") + m_deviceFailure).c_str());
        outputDebugString("\n");
        return;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kSampleRate;
    want.format = AUDIO_S16LSB;
    want.channels = kChannels;
    want.samples = kCallbackFrames;
    want.callback = &SoundBuffer::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have;
    // SDL converts to whatever format the device wants; the buffer size is the device's own,
    // so that what it holds back is known.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        m_deviceFailure = SDL_GetError();
        outputDebugString((std::string("SoundBuffer - no audio device, playing silently: ") + m_deviceFailure).c_str());
        outputDebugString("\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    m_device = device;
    m_backend = Backend::Device;
    m_deviceChunk = have.samples;
    // A real output holds at least one more device buffer while a chunk is handed over; SDL
    // tells no more than that for a callback device. A queue beyond a quarter of the ring
    // would let the device read a half before it is refilled, so it is never taken longer.
    const unsigned ringFrames = size() / kBytesPerFrame;
    m_queueFrames = writesAtOnce(SDL_GetCurrentAudioDriver()) ? 0u : std::min<unsigned>(have.samples, ringFrames / 4);
    {
        OpenDevices& open = openDevices();
        std::lock_guard<std::mutex> lock(open.mutex);
        open.buffers.emplace_back(device, this);
    }
    SDL_PauseAudioDevice(device, 0);
}

SoundBuffer::SoundBuffer(unsigned bytes, TestDevice device)
    : m_ring(bytes / kBytesPerFrame * kBytesPerFrame, 0)
{
    m_backend = Backend::Test;
    m_queueFrames = std::min<unsigned>(device.queueFrames, size() / kBytesPerFrame / 4);
}

SoundBuffer::~SoundBuffer()
{
    if (m_device != 0) {
        {
            OpenDevices& open = openDevices();
            std::lock_guard<std::mutex> lock(open.mutex);
            open.buffers.erase(std::remove(open.buffers.begin(), open.buffers.end(), std::make_pair(m_device, this)),
                               open.buffers.end());
        }
        // Waits for a running callback, so nothing reads the ring after this.
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SoundBuffer::write(unsigned offset, const void* bytes, unsigned size)
{
    const unsigned total = this->size();
    if (!bytes || size == 0 || size > total || offset >= total)
        return false;
    const unsigned first = std::min(size, total - offset);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(m_ring.data() + offset, bytes, first);
    std::memcpy(m_ring.data(), static_cast<const std::uint8_t*>(bytes) + first, size - first);
    // A plain looping ring: it plays on every turn again.
    m_plainRing = true;
    return true;
}

bool SoundBuffer::writeFrames(std::int64_t firstFrame, const void* bytes, unsigned frames)
{
    const unsigned ringFrames = size() / kBytesPerFrame;
    if (!bytes || frames == 0 || frames > ringFrames || firstFrame < 0)
        return false;
    const std::uint8_t* in = static_cast<const std::uint8_t*>(bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Further back than a turn, it would write over frames written since.
    if (!m_plainRing && firstFrame < m_writtenTo - std::int64_t(ringFrames))
        return false;
    if (m_plainRing || firstFrame > m_writtenTo)
        m_writtenFrom = firstFrame;
    m_plainRing = false;
    m_writtenTo = std::max(m_writtenTo, firstFrame + frames);
    unsigned at = static_cast<unsigned>((m_startFrame + firstFrame) % ringFrames);
    for (unsigned done = 0; done < frames;) {
        const unsigned run = std::min(frames - done, ringFrames - at);
        std::memcpy(m_ring.data() + std::size_t(at) * kBytesPerFrame, in + std::size_t(done) * kBytesPerFrame,
                    std::size_t(run) * kBytesPerFrame);
        done += run;
        at = (at + run) % ringFrames;
    }
    return true;
}

bool SoundBuffer::read(unsigned offset, void* bytes, unsigned size) const
{
    const unsigned total = this->size();
    if (!bytes || size == 0 || size > total || offset >= total)
        return false;
    const unsigned first = std::min(size, total - offset);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(bytes, m_ring.data() + offset, first);
    std::memcpy(static_cast<std::uint8_t*>(bytes) + first, m_ring.data(), size - first);
    return true;
}

std::int64_t SoundBuffer::framesIn(std::int64_t ns)
{
    if (ns <= 0)
        return 0;
    // Exact, and no overflow for days of play.
    return scaleToRate(ns, kSecond, kSampleRate);
}

SoundBuffer::Heard SoundBuffer::heardLocked(std::int64_t now) const
{
    if (!m_playing)
        return {0, now};
    if (followsClockLocked())
        return {m_clockFrom + framesIn(now - m_startTime), now};
    if (m_haveChunk) {
        // The last chunk is consumed at the sample rate from its hand-over on (no further than
        // its end until the next one comes); what the device still holds ahead of it is not
        // heard yet.
        const std::int64_t before = m_consumed - m_chunkFrames;
        const std::int64_t consumed = before + std::min<std::int64_t>(framesIn(now - m_chunkTime), m_chunkFrames);
        if (consumed >= m_queueFrames)
            return {consumed - m_queueFrames, now};
        // Still waiting at the start while the device plays what it held before.
        return {0, m_chunkTime + nanosecondsFor(m_queueFrames - before)};
    }
    // Nothing handed over since the start: the device takes the first chunk at its next call
    // and plays its queue before it.
    const std::int64_t firstCall = m_haveCall ? std::max(now, m_nextCallTime) : now;
    return {0, firstCall + nanosecondsFor(m_queueFrames)};
}

unsigned SoundBuffer::cursorFramesLocked(std::int64_t now) const
{
    const unsigned frames = size() / kBytesPerFrame;
    if (frames == 0)
        return 0;
    return static_cast<unsigned>((m_startFrame + heardLocked(now).frames) % frames);
}

SoundBuffer::Progress SoundBuffer::progress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Heard heard = heardLocked(monotonicNanoseconds());
    Progress p;
    p.heard = heard.frames;
    p.handedOver = !m_playing ? 0 : followsClockLocked() ? heard.frames : m_consumed;
    return p;
}

void SoundBuffer::forgetWrittenLocked()
{
    m_writtenFrom = 0;
    m_writtenTo = 0;
}

void SoundBuffer::restartLocked(unsigned frame)
{
    m_startFrame = frame;
    m_readFrame = frame;
    m_consumed = 0;
    m_haveChunk = false;
    m_chunkFrames = 0;
    m_startTime = monotonicNanoseconds();
    m_clockFrom = 0;
}

bool SoundBuffer::deviceLost() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceLost;
}

bool SoundBuffer::loseDevice()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_deviceLost)
        return false;
    // Where it was heard last, the clock takes over: no frame heard twice, none skipped.
    const std::int64_t now = monotonicNanoseconds();
    m_clockFrom = heardLocked(now).frames;
    m_startTime = now;
    m_deviceLost = true;
    return true;
}

bool SoundBuffer::deviceRemoved(std::uint32_t device)
{
    bool lost = false;
    {
        OpenDevices& open = openDevices();
        std::lock_guard<std::mutex> lock(open.mutex);
        for (const auto& buffer : open.buffers)
            if (buffer.first == device)
                lost = buffer.second->loseDevice() || lost;
    }
    if (lost)
        outputErrorString("Sound - the sound device went away; the show goes on silent\n");
    return lost;
}

bool SoundBuffer::play()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_playing)
        return true;
    restartLocked(m_startFrame);
    m_playing = true;
    return true;
}

bool SoundBuffer::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_playing)
        return true;
    // Keep the cursor where playback was heard, so a restart continues from there.
    const unsigned heard = cursorFramesLocked(monotonicNanoseconds());
    m_playing = false;
    restartLocked(heard);
    forgetWrittenLocked();
    return true;
}

bool SoundBuffer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing;
}

bool SoundBuffer::getCurrentPosition(unsigned* playBytes, unsigned* writeBytes, std::int64_t* atNs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t now = monotonicNanoseconds();
    const unsigned frames = size() / kBytesPerFrame;
    const Heard heard = heardLocked(now);
    const unsigned frame = frames ? static_cast<unsigned>((m_startFrame + heard.frames) % frames) : 0;
    if (playBytes)
        *playBytes = frame * kBytesPerFrame;
    if (writeBytes)
        *writeBytes = (m_playing ? m_readFrame : frame) * kBytesPerFrame;
    if (atNs)
        *atNs = heard.atNs;
    return true;
}

bool SoundBuffer::setCurrentPosition(unsigned bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bytes >= size())
        return false;
    restartLocked(bytes / kBytesPerFrame);
    forgetWrittenLocked();
    return true;
}

bool SoundBuffer::setVolume(long hundredthsOfDecibel)
{
    const long volume = std::clamp(hundredthsOfDecibel, kVolumeMin, kVolumeMax);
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
    if (hundredthsOfDecibel <= kVolumeMin)
        return 0.0f;
    if (hundredthsOfDecibel >= kVolumeMax)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

bool SoundBuffer::consume(std::uint8_t* out, unsigned frames)
{
    if (m_backend != Backend::Test || frames == 0)
        return false;
    std::vector<std::uint8_t> scratch;
    if (!out) {
        scratch.resize(static_cast<std::size_t>(frames) * kBytesPerFrame);
        out = scratch.data();
    }
    drain(out, static_cast<int>(frames * kBytesPerFrame));
    return true;
}

void SoundBuffer::setOutputTap(OutputTap tap)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tap = std::move(tap);
}

void SoundBuffer::copyOut(std::uint8_t* out, unsigned first, unsigned frames, std::int64_t frame) const
{
    // The frames written since the restart, and of those the last turn's: a frame written for
    // an earlier turn, or not yet written, is silence.
    const std::int64_t from = std::max(m_writtenFrom, m_writtenTo - std::int64_t(m_ring.size() / kBytesPerFrame));
    auto plays = [&](unsigned k) {
        return m_plainRing || (frame + k >= from && frame + k < m_writtenTo);
    };
    for (unsigned k = 0; k < frames;) {
        // A run of frames that play, or of frames that are silence.
        const bool playing = plays(k);
        unsigned run = 1;
        while (k + run < frames && plays(k + run) == playing)
            ++run;
        std::uint8_t* to = out + std::size_t(k) * kBytesPerFrame;
        const std::uint8_t* in = m_ring.data() + std::size_t(first + k) * kBytesPerFrame;
        if (!playing) {
            std::memset(to, 0, std::size_t(run) * kBytesPerFrame);
        } else if (m_gain >= 1.0f) {
            std::memcpy(to, in, std::size_t(run) * kBytesPerFrame);
        } else {
            for (unsigned i = 0; i < run * kChannels; ++i) {
                std::int16_t sample;
                std::memcpy(&sample, in + i * 2, 2);
                sample = static_cast<std::int16_t>(std::lround(sample * m_gain));
                std::memcpy(to + i * 2, &sample, 2);
            }
        }
        k += run;
    }
}

void SoundBuffer::audioCallback(void* user, std::uint8_t* stream, int length)
{
    static_cast<SoundBuffer*>(user)->drain(stream, length);
}

void SoundBuffer::drain(std::uint8_t* stream, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t now = monotonicNanoseconds();
    const unsigned frames = size() / kBytesPerFrame;
    if (length > 0) {
        m_haveCall = true;
        m_nextCallTime = now + nanosecondsFor(length / kBytesPerFrame);
    }
    if (!m_playing || m_deviceLost || frames == 0 || length <= 0) {
        std::memset(stream, 0, static_cast<size_t>(std::max(length, 0)));
        if (m_tap && length > 0)
            m_tap(stream, static_cast<unsigned>(length), now);
        return;
    }
    const unsigned wanted = static_cast<unsigned>(length) / kBytesPerFrame;
    const std::int64_t firstFrame = m_consumed;
    m_chunkFrames = wanted;
    m_chunkTime = now;
    m_consumed += wanted;
    m_haveChunk = true;

    unsigned written = 0;
    while (written < wanted) {
        const unsigned run = std::min(wanted - written, frames - m_readFrame);
        copyOut(stream + written * kBytesPerFrame, m_readFrame, run, firstFrame + written);
        written += run;
        m_readFrame = (m_readFrame + run) % frames;
    }
    const unsigned tail = static_cast<unsigned>(length) - wanted * kBytesPerFrame;
    if (tail)
        std::memset(stream + wanted * kBytesPerFrame, 0, tail);
    if (m_tap)
        m_tap(stream, static_cast<unsigned>(length), now);
}

} // namespace platform
