/*
 * Implements the test rig: a sound system whose test output has a queue of the chosen size, driven
 * by a platform clock that reads m_now. runTo() plays out device calls and thread passes in time
 * order. Each call takes one chunk from the ring, and while playback is not paused the chunk is
 * appended to m_taken. play, seek, skip, pause and resume call the sound system and keep
 * m_restartFrame, m_paused and m_heldFrame in step with it. heardFrames() derives the device's own
 * account from those fields. The file also defines the list of devices and followTo(), which
 * checks readings against that account.
 */
#include "tests/sound/FakeDevicePlayback.h"

#include "tests/support/OggTestMusic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

FakeDevicePlayback::FakeDevicePlayback(const Setup& setup)
    : m_setup(setup)
{
    // The lambda captures this; the rig cannot be copied, and the destructor restores the previous
    // source.
    m_previousClock = platform::setClockSource([this] { return m_now; });
    m_sound = std::make_unique<SoundSystem>();
    m_sound->setTestOutput(setup.queueFrames);
    m_sound->selectDriver(1);
    m_sound->init(nullptr);
    // The first device call is due at m_start, while the first thread pass comes one update
    // interval later.
    m_nextUpdate = m_start + std::int64_t(setup.updateMs) * 1000000;
}

FakeDevicePlayback::~FakeDevicePlayback()
{
    m_sound.reset();
    platform::setClockSource(m_previousClock);
}

void FakeDevicePlayback::load(int musicFrames)
{
    const auto& bytes = oggtest::music(musicFrames);
    m_sound->setMusicData(bytes.data(), bytes.size());
    // Decoded samples are interleaved stereo, two int16 per frame, so the frame count is half the
    // sample count.
    m_musicFrames = std::int64_t(oggtest::decodedMusic(musicFrames).size() / 2);
}

void FakeDevicePlayback::load(const std::vector<unsigned char>& bytes)
{
    m_sound->setMusicData(bytes.data(), bytes.size());
    // For example, a check of 3.0 s gives 132,300 frames.
    m_musicFrames = std::llround(m_sound->getMusicCheck().seconds * 44100.0);
}

std::int64_t FakeDevicePlayback::chunkNanoseconds() const
{
    // For example, 441 frames at speed 1.02 gives 441e9 / 44,982 ≈ 9,803,922 ns, against 10 ms at
    // speed 1.0.
    return std::llround(m_setup.chunkFrames * 1e9 / (44100.0 * m_setup.deviceSpeed));
}

void FakeDevicePlayback::restarted(std::int64_t frame)
{
    m_restartFrame = frame;
    m_callsSinceRestart = 0;
    m_paused = false;
    // m_taken restarts with the count, so takenSinceRestart()[k] lines up with frame
    // restartFrame() + k.
    m_taken.clear();
}

void FakeDevicePlayback::play()
{
    m_sound->play();
    restarted(0);
}

void FakeDevicePlayback::seek(std::int64_t frames)
{
    m_sound->setPosition(frames);
    // While paused, only the held frame moves, and a negative target is clamped to 0.
    if (m_paused)
        m_heldFrame = std::max<std::int64_t>(frames, 0);
    else
        restarted(std::max<std::int64_t>(frames, 0));
}

void FakeDevicePlayback::skip(std::int64_t frames)
{
    // The heard frame is read before the sound system moves, so the target is relative to what was
    // being heard.
    const double from = heardFrames();
    m_sound->skip(frames);
    const std::int64_t target = std::max<std::int64_t>(std::int64_t(from) + frames, 0);
    if (m_paused)
        m_heldFrame = target;
    else
        restarted(target);
}

void FakeDevicePlayback::pause()
{
    // This is read while m_paused is still false, so it comes from the device's account and not
    // from the old held frame.
    m_heldFrame = std::int64_t(heardFrames());
    m_sound->setPaused(true);
    m_paused = true;
}

void FakeDevicePlayback::resume()
{
    m_sound->setPaused(false);
    restarted(m_heldFrame);
}

void FakeDevicePlayback::runTo(double seconds)
{
    const std::int64_t target = m_start + std::llround(seconds * 1e9);
    const std::int64_t updateNs = std::int64_t(m_setup.updateMs) * 1000000;
    std::vector<std::uint8_t> out(m_setup.chunkFrames * 4);
    for (;;) {
        const std::int64_t nextCall = m_nextCall;
        const std::int64_t nextUpdate = m_nextUpdate;
        const std::int64_t next = std::min(nextCall, nextUpdate);
        if (next > target)
            break;
        m_now = std::max(m_now, next);
        // When a call and a pass fall due at the same time, the device call runs first.
        if (nextCall <= nextUpdate) {
            // The device takes a chunk even while paused, as a callback would; only unpaused
            // chunks count as heard.
            m_sound->getBuffer()->consume(out.data(), m_setup.chunkFrames);
            m_nextCall += chunkNanoseconds();
            if (!m_paused) {
                ++m_callsSinceRestart;
                m_lastCall = m_now;
                const std::size_t at = m_taken.size();
                // chunkFrames * 2 int16 values make chunkFrames * 4 bytes, which is out.size().
                m_taken.resize(at + std::size_t(m_setup.chunkFrames) * 2);
                std::memcpy(m_taken.data() + at, out.data(), out.size());
            }
        } else {
            m_sound->update();
            m_nextUpdate += updateNs;
        }
    }
    m_now = std::max(m_now, target);
}

void FakeDevicePlayback::stallDevice(double seconds)
{
    // The stall counts from now or from the pending call, whichever is later.
    m_nextCall = std::max(m_nextCall, m_now) + std::llround(seconds * 1e9);
}

void FakeDevicePlayback::stallThread(double seconds)
{
    // An already pending pass that is later than now + seconds is kept.
    m_nextUpdate = std::max<std::int64_t>(m_nextUpdate, m_now + std::llround(seconds * 1e9));
}

double FakeDevicePlayback::now() const
{
    return (m_now - m_start) / 1e9;
}

double FakeDevicePlayback::heardFrames() const
{
    if (m_paused)
        return double(m_heldFrame);
    double consumed = 0;
    if (m_callsSinceRestart > 0) {
        // Each chunk is played evenly over one chunk period.
        const double into = std::min(1.0, double(m_now - m_lastCall) / double(chunkNanoseconds()));
        // For example, with chunks of 256, a queue of 512, 3 calls and halfway through the last:
        // (2 + 0.5) * 256 = 640 frames consumed, so restart + 128 is heard. Until the consumed
        // frames exceed the queue, nothing new is heard.
        consumed = (double(m_callsSinceRestart - 1) + into) * m_setup.chunkFrames;
    }
    return double(m_restartFrame) + std::max(0.0, consumed - m_setup.queueFrames);
}

const std::vector<FakeDevice> fakeDevices = {
    {"no queue", {0, 256, 1.0, 10}},
    {"one buffer queued", {512, 512, 1.0, 10}},
    {"deep queue, passes at the interval's end", {2048, 1024, 1.0, 15}},
    {"device 2% fast", {1024, 441, 1.02, 10}},
    {"device 2% slow", {300, 256, 0.98, 10}},
};

void followTo(FakeDevicePlayback& rig, double until, double step, std::int64_t& previous,
              std::vector<HeardReading>* kept, int keepEvery)
{
    // 44.1 frames per millisecond serves as the reading tolerance.
    const double oneMs = 44100.0 / 1000.0;
    for (int n = 1; rig.now() + step <= until; ++n) {
        rig.runTo(rig.now() + step);
        const std::int64_t position = rig.sound().getPosition();
        // A failed ASSERT returns only from followTo, so callers check HasFatalFailure() where it
        // matters.
        ASSERT_NEAR(double(position), rig.heardFrames(), oneMs) << "at " << rig.now() << " s";
        // previous is in/out, so consecutive calls carry the monotonic check forward.
        ASSERT_GE(position, previous) << "the position ran backwards at " << rig.now() << " s";
        previous = position;
        if (kept && keepEvery > 0 && n % keepEvery == 0)
            kept->push_back({position, rig.heardFrames()});
    }
}
