// Timeline report: the demo clock against the music as heard, through SDL's real audio path
// (the disk driver). Every chunk handed to the device is recorded with its time; its content
// is matched back to the decoded music, which gives the frame being heard at any instant
// independently of the engine's own position keeping. A 60 Hz loop reads the clock; every
// sixth reading (10 Hz) is compared. Printed: mean, min, max and drift of clock minus heard
// position over 30 s of play and again after a seek, the frame steps, and when the clock
// falls to 0 against the instant the music's last frame is heard. Then the sound thread is
// held off (a busy machine) for 0.6 s and for 2.5 s: the clock against the frames the device
// took meanwhile, and the music heard against the clock.
//
// Sections: recording the output - matching it to the music - holding the thread off - the
// run - the report.

#include "app/DemoClock.h"
#include "app/SoundSystem.h"
#include "platform/os/Clock.h"
#include "tests/support/OggTestMusic.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr int kMusicSeconds = 40;

// --- recording the output -----------------------------------------------------------------

struct Chunk {
    std::int64_t atNs;
    std::size_t first; // first frame in the recorded stream
    unsigned frames;
    std::int64_t musicFrame = -1; // the music frame it starts with; -1 for silence or unknown
};

struct Recording {
    std::vector<Chunk> chunks;
    std::vector<std::int16_t> samples; // stereo interleaved
};

// --- matching it to the music -------------------------------------------------------------

class MusicIndex {
public:
    static constexpr int kWindow = 8;  // frames hashed
    static constexpr int kSpacing = 64; // every so many frames of the music

    explicit MusicIndex(const std::vector<std::int16_t>& music)
        : m_music(music)
    {
        const std::int64_t frames = std::int64_t(music.size() / 2);
        for (std::int64_t p = 0; p + kWindow <= frames; p += kSpacing)
            m_index[key(music.data() + 2 * p)].push_back(p);
    }

    // The music frame the recorded frames start with, or -1.
    std::int64_t locate(const std::int16_t* samples, unsigned frames, std::int64_t guess) const
    {
        if (guess >= 0 && matches(samples, frames, guess))
            return guess;
        for (unsigned j = 0; j < unsigned(kSpacing) && j + kWindow <= frames; ++j) {
            auto found = m_index.find(key(samples + 2 * j));
            if (found == m_index.end())
                continue;
            for (std::int64_t p : found->second)
                if (p >= j && matches(samples, frames, p - j))
                    return p - j;
        }
        return -1;
    }

    std::int64_t frames() const { return std::int64_t(m_music.size() / 2); }

private:
    static std::uint64_t key(const std::int16_t* s)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < 2 * kWindow; ++i)
            h = (h ^ std::uint16_t(s[i])) * 1099511628211ull;
        return h;
    }
    bool matches(const std::int16_t* samples, unsigned frames, std::int64_t at) const
    {
        bool any = false;
        for (unsigned i = 0; i < 2 * frames; ++i) {
            const std::size_t m = std::size_t(2 * at) + i;
            const int expected = m < m_music.size() ? m_music[m] : 0; // silence after the end
            if (std::abs(samples[i] - expected) > 2)
                return false;
            any = any || expected != 0;
        }
        return any;
    }

    const std::vector<std::int16_t>& m_music;
    std::unordered_map<std::uint64_t, std::vector<std::int64_t>> m_index;
};

// The frame heard at an instant: the chunk playing then, into it at the sample rate (the
// disk driver writes each chunk out as it is handed over). -1 where silence plays.
double heardAt(const std::vector<Chunk>& chunks, std::int64_t t)
{
    auto after = std::upper_bound(chunks.begin(), chunks.end(), t, [](std::int64_t v, const Chunk& c) { return v < c.atNs; });
    if (after == chunks.begin())
        return -1;
    const Chunk& c = *(after - 1);
    if (c.musicFrame < 0)
        return -1;
    return double(c.musicFrame) + std::min<double>((t - c.atNs) * kRate / 1e9, c.frames);
}

// The frame the device was playing at an instant by its own count: from the last chunk before
// it that holds known music, the frames the device took since (silence included).
double deviceAt(const std::vector<Chunk>& chunks, std::int64_t t)
{
    auto after = std::upper_bound(chunks.begin(), chunks.end(), t, [](std::int64_t v, const Chunk& c) { return v < c.atNs; });
    if (after == chunks.begin())
        return -1;
    const Chunk& c = *(after - 1);
    for (auto m = after; m != chunks.begin();) {
        --m;
        if (m->musicFrame >= 0)
            return double(m->musicFrame) + double(c.first - m->first) + std::min<double>((t - c.atNs) * kRate / 1e9, c.frames);
    }
    return -1;
}

// --- holding the thread off ---------------------------------------------------------------

// The threads of this process.
std::set<long> threadIds()
{
    std::set<long> ids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ids.insert(std::atol(entry->d_name));
        closedir(dir);
    }
    return ids;
}

std::string threadName(long id)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

volatile std::sig_atomic_t holdMs = 0;

// Runs on the thread signalled: it sleeps there, as a thread the scheduler passes over would.
void holdThisThread(int)
{
    const int saved = errno;
    timespec rest{holdMs / 1000, (holdMs % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
    errno = saved;
}

void holdThreadOff(long id, int ms)
{
    holdMs = ms;
    syscall(SYS_tgkill, getpid(), id, SIGUSR2);
}

// --- the run ------------------------------------------------------------------------------

struct Reading {
    std::int64_t atNs;
    double clock;
};

struct Phase {
    const char* name = "";
    std::vector<Reading> readings; // 10 Hz
    std::vector<double> stepErrors; // 60 Hz: frame delta minus wall step, seconds
    int zeroSteps = 0;
};

Reading readClock()
{
    const std::int64_t before = platform::monotonicNanoseconds();
    const double clock = getTime();
    const std::int64_t after = platform::monotonicNanoseconds();
    return {before + (after - before) / 2, clock};
}

void runFrames(Phase& phase, double seconds)
{
    const std::int64_t frameNs = 1000000000 / 60;
    const std::int64_t start = platform::monotonicNanoseconds();
    Reading previous = readClock();
    for (int frame = 1; frame <= int(seconds * 60); ++frame) {
        const std::int64_t due = start + frame * frameNs;
        while (platform::monotonicNanoseconds() < due - 1500000)
            platform::sleepMs(1);
        while (platform::monotonicNanoseconds() < due) {
        }
        const Reading now = readClock();
        const double dt = now.clock - previous.clock;
        phase.stepErrors.push_back(dt - (now.atNs - previous.atNs) / 1e9);
        phase.zeroSteps += dt == 0.0;
        if (frame % 6 == 0)
            phase.readings.push_back(now);
        previous = now;
    }
}

// --- the report ---------------------------------------------------------------------------

void report(const Phase& phase, const std::vector<Chunk>& chunks)
{
    std::vector<double> t, offset;
    for (const Reading& r : phase.readings) {
        const double heard = heardAt(chunks, r.atNs);
        if (heard < 0)
            continue;
        t.push_back(r.atNs / 1e9);
        offset.push_back((r.clock - heard / kRate) * 1000.0);
    }
    if (offset.size() < 2) {
        std::printf("%-22s no readings matched the music\n", phase.name);
        return;
    }
    double mean = 0, tMean = 0;
    for (std::size_t i = 0; i < offset.size(); ++i) {
        mean += offset[i];
        tMean += t[i];
    }
    mean /= offset.size();
    tMean /= t.size();
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < offset.size(); ++i) {
        sxy += (t[i] - tMean) * (offset[i] - mean);
        sxx += (t[i] - tMean) * (t[i] - tMean);
    }
    const double span = t.back() - t.front();
    const double drift = sxx > 0 ? sxy / sxx * span : 0.0;
    std::vector<double> stepErrors;
    for (double e : phase.stepErrors)
        stepErrors.push_back(std::fabs(e) * 1000.0);
    std::sort(stepErrors.begin(), stepErrors.end());
    std::printf("%-22s clock - heard: mean %+.2f ms, min %+.2f ms, max %+.2f ms, drift %+.2f ms over %.0f s "
                "(%zu readings)\n",
                phase.name, mean, *std::min_element(offset.begin(), offset.end()),
                *std::max_element(offset.begin(), offset.end()), drift, span, offset.size());
    std::printf("%-22s 60 Hz steps: %zu, of them 0: %d; |step - wall step| median %.2f ms, 99%% within %.2f ms, "
                "largest %.2f ms\n",
                "", stepErrors.size(), phase.zeroSteps, stepErrors[stepErrors.size() / 2],
                stepErrors[stepErrors.size() * 99 / 100], stepErrors.back());
}

// A phase with the thread held off: the clock against the device's own count at every 10 Hz
// reading (the hold included), the clock standing still, and the music heard against the
// clock where music was heard; music heard twice shows as a chunk starting before the one
// before it ended.
void reportLate(const Phase& phase, const std::vector<Chunk>& chunks, std::pair<std::int64_t, std::int64_t> held)
{
    double worstDevice = 0, worstHeard = 0;
    int compared = 0, heardReadings = 0, inHold = 0;
    for (const Reading& r : phase.readings) {
        const double device = deviceAt(chunks, r.atNs);
        if (device < 0)
            continue;
        ++compared;
        inHold += r.atNs >= held.first && r.atNs < held.second;
        worstDevice = std::max(worstDevice, std::fabs(r.clock - device / kRate) * 1000.0);
        const double heard = heardAt(chunks, r.atNs);
        if (heard >= 0) {
            ++heardReadings;
            worstHeard = std::max(worstHeard, std::fabs(r.clock - heard / kRate) * 1000.0);
        }
    }
    int replayed = 0, silent = 0;
    std::int64_t expected = -1;
    for (const Chunk& c : chunks) {
        if (c.atNs < phase.readings.front().atNs || c.atNs > phase.readings.back().atNs)
            continue;
        if (c.musicFrame < 0) {
            silent += expected >= 0;
            if (expected >= 0)
                expected += c.frames;
            continue;
        }
        replayed += expected >= 0 && c.musicFrame < expected - 2;
        expected = c.musicFrame + c.frames;
    }
    std::printf("%-22s clock - device's count: at most %.2f ms over %d readings (%d of them in the hold); "
                "clock - music heard: at most %.2f ms over %d readings; %d steps of 0; %d chunks of silence, "
                "%d chunks of music heard before\n",
                phase.name, worstDevice, compared, inHold, worstHeard, heardReadings, phase.zeroSteps, silent, replayed);
}

} // namespace

int main()
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);

    const int musicFrames = kMusicSeconds * 44100;
    std::printf("encoding %d s of test music...\n", kMusicSeconds);
    const std::vector<unsigned char>& ogg = oggtest::music(musicFrames);
    const std::vector<std::int16_t>& decoded = oggtest::decodedMusic(musicFrames);
    const MusicIndex index(decoded);

    Recording recording;
    recording.samples.reserve(std::size_t(kMusicSeconds + 30) * 44100 * 2);
    recording.chunks.reserve(std::size_t(kMusicSeconds + 30) * 100);

    SoundSystem sound;
    sound.selectDriver(1);
    sound.init(nullptr);
    // The refill thread, by its name (it names itself as it starts).
    long soundThread = 0;
    for (int tries = 0; soundThread == 0 && tries < 1000; ++tries) {
        for (long id : threadIds())
            if (threadName(id) == SoundSystem::kThreadName)
                soundThread = id;
        platform::sleepMs(1);
    }
    struct sigaction hold {};
    hold.sa_handler = &holdThisThread;
    sigaction(SIGUSR2, &hold, nullptr);
    platform::SoundBuffer* buffer = sound.getBuffer();
    if (!buffer || buffer->backend() != platform::SoundBuffer::Backend::Device) {
        std::printf("SDL's disk driver did not open\n");
        return 1;
    }
    buffer->setOutputTap([&recording](const std::uint8_t* bytes, unsigned size, std::int64_t atNs) {
        const std::size_t first = recording.samples.size() / 2;
        const std::size_t count = size / 2;
        recording.samples.resize(recording.samples.size() + count);
        std::memcpy(recording.samples.data() + first * 2, bytes, count * 2);
        recording.chunks.push_back({atNs, first, unsigned(size / 4), -1});
    });
    std::printf("device: SDL \"disk\" driver, %u frames a chunk, queue %u frames\n", buffer->chunkFrames(),
                buffer->queueFrames());

    sound.setMusicData(ogg.data(), ogg.size());
    setClockSoundSystem(&sound);
    resetTime();
    sound.play();
    Phase steady;
    steady.name = "steady play, 30 s:";
    runFrames(steady, 30.0);

    const std::int64_t seekTo = 5 * 44100;
    sound.setPosition(seekTo);
    const double atSeek = getTime();
    Phase afterSeek;
    afterSeek.name = "after a seek, 15 s:";
    runFrames(afterSeek, 15.0);

    // The end: seek to two seconds before it and watch for the clock to fall to 0.
    sound.setPosition(index.frames() - 2 * 44100);
    std::int64_t zeroAt = -1;
    double lastClock = 0;
    const std::int64_t endWatch = platform::monotonicNanoseconds();
    while (platform::monotonicNanoseconds() - endWatch < 4000000000LL) {
        const Reading r = readClock();
        if (r.clock == 0.0 && !sound.isPlaying()) {
            zeroAt = r.atNs;
            break;
        }
        lastClock = r.clock;
        platform::sleepMs(0);
    }
    // The refill thread held off while the music plays on: 2 s of play, the hold, 3 s more.
    const int holds[] = {600, 2500};
    std::vector<Phase> late(2);
    std::vector<std::pair<std::int64_t, std::int64_t>> heldSpans;
    for (int i = 0; i < 2 && soundThread != 0; ++i) {
        // The music ended above: played again from the start, then sought.
        sound.play();
        sound.setPosition((10 + 10 * i) * 44100);
        late[i].name = i == 0 ? "thread held off 0.6 s:" : "thread held off 2.5 s:";
        runFrames(late[i], 2.0);
        const std::int64_t heldAt = platform::monotonicNanoseconds();
        holdThreadOff(soundThread, holds[i]);
        runFrames(late[i], holds[i] / 1000.0 + 3.0);
        heldSpans.push_back({heldAt, heldAt + std::int64_t(holds[i]) * 1000000});
    }
    sound.shutdown();

    // Match the recording to the music.
    std::int64_t guess = -1;
    for (Chunk& c : recording.chunks) {
        c.musicFrame = index.locate(recording.samples.data() + c.first * 2, c.frames, guess);
        guess = c.musicFrame >= 0 ? c.musicFrame + c.frames : -1;
    }
    std::size_t matched = 0;
    for (const Chunk& c : recording.chunks)
        matched += c.musicFrame >= 0;
    const Chunk& firstChunk = recording.chunks.front();
    const Chunk& lastChunk = recording.chunks.back();
    const double deviceRate = double(lastChunk.first - firstChunk.first) / ((lastChunk.atNs - firstChunk.atNs) / 1e9);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < recording.chunks.size(); ++i)
        gaps.push_back((recording.chunks[i].atNs - recording.chunks[i - 1].atNs) / 1e6);
    std::sort(gaps.begin(), gaps.end());
    std::printf("recorded %zu chunks (%zu of them music); the device took %.0f frames a second, calling every "
                "%.2f ms (median), %.2f ms at the longest\n\n",
                recording.chunks.size(), matched, deviceRate, gaps[gaps.size() / 2], gaps.back());

    report(steady, recording.chunks);
    std::printf("%-22s the clock read %.4f s at once (sought %.4f s)\n", "seek:", atSeek, seekTo / kRate);
    report(afterSeek, recording.chunks);

    // The instant the last frame is heard: the chunk holding it, into it at the sample rate.
    const std::int64_t end = index.frames();
    std::int64_t lastHeardAt = -1;
    for (const Chunk& c : recording.chunks)
        if (c.musicFrame >= 0 && c.musicFrame < end && c.musicFrame + c.frames >= end)
            lastHeardAt = c.atNs + std::int64_t((end - c.musicFrame) / kRate * 1e9);
    if (zeroAt < 0 || lastHeardAt < 0) {
        std::printf("end of the music: not seen (clock fell to 0: %s, last frame heard: %s)\n", zeroAt < 0 ? "no" : "yes",
                    lastHeardAt < 0 ? "no" : "yes");
        return 1;
    }
    std::printf("end of the music:      the clock fell to 0 %+.2f ms after the last frame was heard "
                "(aim 0 .. +%d ms); it read %.4f s before (music %.4f s)\n",
                (zeroAt - lastHeardAt) / 1e6, SoundSystem::kPollIntervalMs, lastClock, end / kRate);

    if (soundThread == 0) {
        std::printf("the refill thread was not found: no hold\n");
        return 1;
    }
    for (std::size_t i = 0; i < late.size(); ++i)
        reportLate(late[i], recording.chunks, heldSpans[i]);
    return 0;
}
