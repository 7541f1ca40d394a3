#include "tests/support/OggTestMusic.h"

#include "tests/support/DebugCapture.h"
#include "tests/support/SavedFileLayer.h"
#include "tests/support/TempDirectory.h"
#include "app/SoundSystem.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "platform/os/Clock.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr std::int64_t kRate = 44100;

std::int64_t nowNs()
{
    return platform::monotonicNanoseconds();
}

double secondsSince(std::int64_t start)
{
    return (nowNs() - start) / 1e9;
}

// The ring's samples as 16-bit values (stereo interleaved).
std::vector<std::int16_t> ringSamples(SoundSystem& sound)
{
    platform::SoundBuffer* buffer = sound.getBuffer();
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned n1 = 0;
    unsigned n2 = 0;
    EXPECT_TRUE(buffer->lock(0, buffer->size(), &p1, &n1, &p2, &n2));
    std::vector<std::int16_t> samples(n1 / 2);
    std::memcpy(samples.data(), p1, n1);
    buffer->unlock(p1, n1, p2, n2);
    return samples;
}

// A sound system on the silent output: its cursor follows the real clock exactly, so
// positions can be checked against elapsed time.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sound = std::make_unique<SoundSystem>();
        sound->setUseDevice(false);
        sound->selectDriver(1);
        sound->init(nullptr);
    }
    void load(int frames)
    {
        const auto& bytes = oggtest::music(frames);
        sound->setMusicData(bytes.data(), bytes.size());
        ASSERT_TRUE(sound->isLoaded());
    }

    DebugCapture capture;
    std::unique_ptr<SoundSystem> sound;
};

} // namespace

TEST_F(SoundSystemTest, DriversOfTheSetupDialog)
{
    EXPECT_EQ(SoundSystem::getDriverCount(), 2);
    EXPECT_STREQ(SoundSystem::getDriverName(0), "NoSound");
    EXPECT_STREQ(SoundSystem::getDriverName(1), "OGGVORBIS - DirectSound");
    sound->selectDriver(0);
    EXPECT_TRUE(sound->isDisabled());
    sound->selectDriver(1);
    EXPECT_FALSE(sound->isDisabled());
}

TEST_F(SoundSystemTest, PositionFollowsPlaybackAcrossWraps)
{
    load(4 * 44100);
    EXPECT_EQ(sound->getPosition(), 0) << "nothing plays before play()";
    const std::int64_t start = nowNs();
    sound->play();
    // Right after play the position is 0, or whatever the thread sampled since.
    const std::int64_t first = sound->getPosition();
    EXPECT_LE(double(first), secondsSince(start) * kRate + 1);

    std::int64_t previous = 0;
    double previousTime = 0;
    double largestJump = 0;
    std::int64_t atOneSecond = -1;
    double oneSecondElapsed = 0;
    while (secondsSince(start) < 2.3) {
        platform::sleepMs(5);
        const std::int64_t position = sound->getPosition();
        const double now = secondsSince(start);
        ASSERT_GE(position, previous) << "the position never runs backwards";
        // A step beyond the time that passed between two reads is a jump; a reader held up by
        // a loaded machine sees a long step, but no jump.
        largestJump = std::max(largestJump, double(position - previous) - (now - previousTime) * kRate);
        previous = position;
        previousTime = now;
        if (atOneSecond < 0 && secondsSince(start) >= 1.0) {
            atOneSecond = position;
            oneSecondElapsed = secondsSince(start);
        }
    }
    const double elapsed = secondsSince(start);
    const std::int64_t final = sound->getPosition();
    EXPECT_TRUE(sound->isPlaying());
    // The published position lags the cursor by at most one refill interval (plus whatever
    // a loaded machine adds); it never runs ahead of the clock.
    EXPECT_NEAR(double(atOneSecond), oneSecondElapsed * kRate, 0.15 * kRate);
    EXPECT_LE(double(atOneSecond), oneSecondElapsed * kRate + 50);
    EXPECT_NEAR(double(final), elapsed * kRate, 0.15 * kRate);
    EXPECT_GT(final, 2 * kRate) << "two wraps of the one-second buffer were counted";
    // No jump at the wraps: every step is what a few sampling intervals can explain.
    EXPECT_LT(largestJump, kRate / 4.0);
}

TEST_F(SoundSystemTest, PauseAndResumeContinueAtTheSameFrame)
{
    load(3 * 44100);
    sound->play();
    platform::sleepMs(300);
    sound->setPaused(true);
    EXPECT_TRUE(sound->isPaused());
    const std::int64_t held = sound->getPosition();
    EXPECT_GT(held, kRate / 10);
    platform::sleepMs(100);
    EXPECT_EQ(sound->getPosition(), held) << "a paused position stands still";
    sound->setPaused(true);
    EXPECT_EQ(sound->getPosition(), held) << "pausing twice keeps the position";

    const std::int64_t resumedAt = nowNs();
    sound->setPaused(false);
    EXPECT_FALSE(sound->isPaused());
    const std::int64_t resumed = sound->getPosition();
    EXPECT_GE(resumed, held);
    EXPECT_LE(double(resumed), held + secondsSince(resumedAt) * kRate + 1);

    // The buffer was refilled from the decoder at the held frame: its first part is the
    // music from there on.
    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(3 * 44100);
    const std::vector<std::int16_t> ring = ringSamples(*sound);
    const std::size_t count = 2 * 10000;
    ASSERT_GE(reference.size(), std::size_t(held) * 2 + count);
    EXPECT_GT(oggtest::correlation(ring.data(), reference.data() + held * 2, count), 0.99);

    platform::sleepMs(200);
    const std::int64_t later = sound->getPosition();
    EXPECT_NEAR(double(later - held), secondsSince(resumedAt) * kRate, 0.1 * kRate);
}

TEST_F(SoundSystemTest, SeekSkipAndVolume)
{
    load(3 * 44100);
    sound->play();
    sound->setPaused(true);
    sound->setPosition(5 * kRate);
    EXPECT_EQ(sound->getPosition(), 5 * kRate) << "a seek while paused moves the held position";
    sound->skip(-10 * kRate);
    EXPECT_EQ(sound->getPosition(), 0) << "skipping back stops at the start";
    sound->skip(kRate / 2);
    EXPECT_EQ(sound->getPosition(), kRate / 2);

    sound->setPaused(false);
    std::int64_t since = nowNs();
    sound->skip(-10 * kRate);
    EXPECT_LE(double(sound->getPosition()), secondsSince(since) * kRate + 1);
    since = nowNs();
    sound->setPosition(2 * kRate);
    const std::int64_t sought = sound->getPosition();
    EXPECT_GE(sought, 2 * kRate);
    EXPECT_LE(double(sought), 2 * kRate + secondsSince(since) * kRate + 1);

    struct Row {
        float v;
        long volume;
    } rows[] = {{0.5f, -5000}, {1.0f, 0}, {0.0f, -10000}, {0.25f, -7500}};
    for (const Row& row : rows) {
        sound->setVolume(row.v);
        EXPECT_EQ(sound->getVolume(), row.volume) << row.v;
    }
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(SoundSystemTest, SeekingPastTheEndEndsTheMusicAndBeforeTheStartIsTheStart)
{
    // Three seconds of music; a target past its end cannot be decoded from.
    struct Case {
        const char* what;
        bool useSkip;
        std::int64_t frames;
    } cases[] = {{"setPosition(5 s)", false, 5 * kRate}, {"skip(+10 s)", true, 10 * kRate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(3 * 44100);
        sound->play();
        ASSERT_TRUE(sound->isPlaying());
        if (c.useSkip)
            sound->skip(c.frames);
        else
            sound->setPosition(c.frames);
        EXPECT_FALSE(sound->isPlaying()) << "the music ended instead of going on from the old place";
        EXPECT_EQ(sound->getPosition(), 0) << "an ended music reads position 0";
        for (std::int16_t sample : ringSamples(*sound))
            ASSERT_EQ(sample, 0) << "nothing of the music is left in the ring";
    }
    // A target before the start is the start, paused or playing.
    load(3 * 44100);
    sound->play();
    sound->setPaused(true);
    sound->setPosition(-kRate);
    EXPECT_EQ(sound->getPosition(), 0);
    sound->setPaused(false);
    const std::int64_t since = nowNs();
    sound->setPosition(-2 * kRate);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_GE(sound->getPosition(), 0);
    EXPECT_LE(double(sound->getPosition()), secondsSince(since) * kRate + 1);

    // A target inside the music still plays from there.
    load(3 * 44100);
    sound->play();
    sound->setPosition(2 * kRate);
    EXPECT_TRUE(sound->isPlaying());
    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(3 * 44100);
    const std::vector<std::int16_t> ring = ringSamples(*sound);
    EXPECT_GT(oggtest::correlation(ring.data(), reference.data() + 2 * kRate * 2, 2 * 10000), 0.99);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(SoundSystemTest, ShortMusicDecodesToItsLastByteThenPlaysSilence)
{
    // A third of a second: the whole stream lands in the first fill; the music plays on until
    // its last frame is heard.
    const int frames = 44100 / 3;
    load(frames);
    sound->play();
    EXPECT_TRUE(sound->isPlaying()) << "decoded to the end, not yet heard to the end";

    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(frames);
    const std::vector<std::int16_t> ring = ringSamples(*sound);
    ASSERT_EQ(reference.size(), std::size_t(frames) * 2) << "the reference decode is complete";
    // Every decoded sample, the very last ones included, is in the ring, then silence.
    EXPECT_EQ(0, std::memcmp(ring.data(), reference.data(), reference.size() * 2));
    for (std::size_t i = reference.size(); i < ring.size(); ++i)
        ASSERT_EQ(ring[i], 0) << "sample " << i;
}

TEST_F(SoundSystemTest, DamagedMusicPlaysSilenceWithoutCrashing)
{
    // Long enough that the headers are a small part of the file.
    const auto& good = oggtest::music(10 * 44100);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> garbage(20000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>(i * 7919 >> 3);
    std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<unsigned char> scrambled = good;
    for (std::size_t i = scrambled.size() / 2; i < scrambled.size(); i += 97)
        scrambled[i] ^= 0x5A;
    std::vector<unsigned char> headerOnly(good.begin(), good.begin() + good.size() / 10);
    std::vector<Case> cases = {
        {"not ogg", garbage}, {"truncated", truncated}, {"scrambled", scrambled}, {"headers cut", headerOnly}, {"empty", {}}};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound->setMusicData(c.bytes.data(), c.bytes.size());
        sound->play();
        platform::sleepMs(60);
        sound->skip(kRate / 10);
        sound->setPosition(kRate);
        platform::sleepMs(30);
        EXPECT_GE(sound->getPosition(), 0);
        EXPECT_LE(sound->getPosition(), 10 * kRate) << "never past the end of the file's music";
    }
    // Not a stream at all: nothing decodes, the ring holds silence and the position stays 0.
    sound->setMusicData(garbage.data(), garbage.size());
    sound->play();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(sound->getPosition(), 0);
    for (std::int16_t sample : ringSamples(*sound))
        ASSERT_EQ(sample, 0);
    EXPECT_TRUE(capture.boxes().empty()) << "a damaged file is not a fatal error";
}

TEST_F(SoundSystemTest, HoleInTheStreamEndsTheMusic)
{
    // Drop the second audio page: the decoder reports a hole (a negative read) where it was.
    const auto& good = oggtest::music(10 * 44100);
    std::vector<std::size_t> pages;
    for (std::size_t i = 0; i + 4 <= good.size(); ++i)
        if (std::memcmp(good.data() + i, "OggS", 4) == 0)
            pages.push_back(i);
    std::size_t firstAudio = 0;
    std::int64_t holeFrame = 0;
    for (std::size_t k = 0; k < pages.size() && !firstAudio; ++k) {
        std::memcpy(&holeFrame, good.data() + pages[k] + 6, 8);
        if (holeFrame > 0)
            firstAudio = k;
    }
    ASSERT_GT(firstAudio, 0u);
    ASSERT_LT(firstAudio + 2, pages.size());
    // The hole falls in the first refill (the first half, with the second second of music).
    ASSERT_GT(holeFrame, kRate);
    ASSERT_LT(holeFrame, kRate + kRate / 2);
    std::vector<unsigned char> holed(good.begin(), good.begin() + pages[firstAudio + 1]);
    holed.insert(holed.end(), good.begin() + pages[firstAudio + 2], good.end());

    sound->setMusicData(holed.data(), holed.size());
    const std::int64_t start = nowNs();
    sound->play();
    EXPECT_TRUE(sound->isPlaying());
    // Once the cursor has crossed the middle, the first half has been refilled: the music up
    // to the hole, then silence; nothing was written past the range the refill locked (the
    // other half still holds the first second). The cursor comes back to the first half at one
    // second, so the ring holds still until then.
    while (sound->getPosition() < SoundSystem::kHalfFrames + kRate / 20 && secondsSince(start) < 5)
        platform::sleepMs(2);
    const std::vector<std::int16_t> ring = ringSamples(*sound);
    ASSERT_LT(sound->getPosition(), kRate * 19 / 20) << "read the ring in time";
    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(10 * 44100);
    const std::size_t before = std::size_t(holeFrame - kRate) * 2;
    EXPECT_EQ(0, std::memcmp(ring.data(), reference.data() + kRate * 2, before * 2));
    for (std::size_t i = before; i < std::size_t(SoundSystem::kHalfFrames) * 2; ++i)
        ASSERT_EQ(ring[i], 0) << "sample " << i;
    EXPECT_EQ(0, std::memcmp(ring.data() + SoundSystem::kHalfFrames * 2, reference.data() + SoundSystem::kHalfFrames * 2,
                             std::size_t(SoundSystem::kHalfFrames) * 4));
    EXPECT_TRUE(sound->isPlaying()) << "the music plays on up to the hole";

    while (sound->isPlaying() && secondsSince(start) < 5)
        platform::sleepMs(2);
    ASSERT_FALSE(sound->isPlaying()) << "the hole ended the music";
    EXPECT_GE(secondsSince(start), double(holeFrame) / kRate) << "not before the music up to the hole was heard";
    EXPECT_EQ(sound->getPosition(), 0);
    EXPECT_TRUE(capture.boxes().empty());
    // One line says where and why.
    int reports = 0;
    for (const std::string& line : capture.lines()) {
        if (line.rfind("SoundSystem::fill - music: cannot decode at frame ", 0) == 0) {
            ++reports;
            EXPECT_NE(line.find("a gap in the data (OV_HOLE); silence from there"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(reports, 1);
}

TEST_F(SoundSystemTest, MusicFileTheDecoderRefusesIsLoggedByNameAndReasonOnce)
{
    SavedFileLayer savedFileLayer;
    TempDirectory dir;
    baseDirectory = dir.path().c_str();
    demoConfig.clear();
    const std::string musicPath = "music/";
    demoConfig.setString("musicPath", musicPath.c_str());
    const auto& good = oggtest::music(44100);
    dir.write("music/good.ogg", std::string(good.begin(), good.end()));
    dir.write("music/garbage.ogg", std::string(4096, 'x'));
    auto soundLines = [this] {
        std::vector<std::string> lines;
        for (const std::string& line : capture.lines())
            if (line.rfind("SoundSystem", 0) == 0)
                lines.push_back(line);
        return lines;
    };

    capture.clear();
    sound->setMP3Source("good");
    sound->play();
    platform::sleepMs(40);
    EXPECT_TRUE(soundLines().empty());

    sound->setMP3Source("garbage");
    sound->play();
    platform::sleepMs(40);
    EXPECT_EQ(soundLines(), std::vector<std::string>{"SoundSystem::setMusicData - " + dir.path() +
                                                     "music/garbage.ogg: cannot decode: not Ogg Vorbis data "
                                                     "(OV_ENOTVORBIS); the music plays as silence"});
    EXPECT_EQ(sound->getPosition(), 0);
    EXPECT_TRUE(capture.boxes().empty());
    demoConfig.clear();
}

TEST_F(SoundSystemTest, NoSoundKeepsPositionZero)
{
    SoundSystem off;
    off.selectDriver(0);
    off.init(nullptr);
    ASSERT_NE(off.getBuffer(), nullptr);
    EXPECT_EQ(off.getBuffer()->backend(), platform::SoundBuffer::Backend::Silent);
    const auto& bytes = oggtest::music(44100);
    off.setMusicData(bytes.data(), bytes.size());
    EXPECT_FALSE(off.isLoaded()) << "no music is loaded with sound off";
    off.play();
    const bool pausedBefore = off.isPaused();
    off.setPaused(!pausedBefore);
    EXPECT_EQ(off.isPaused(), pausedBefore) << "pausing does nothing with sound off";
    platform::sleepMs(40);
    EXPECT_EQ(off.getPosition(), 0);
    off.skip(kRate);
    EXPECT_EQ(off.getPosition(), 0);
}

TEST_F(SoundSystemTest, ShutdownWhilePlayingIsClean)
{
    load(3 * 44100);
    for (int round = 0; round < 3; ++round) {
        SoundSystem other;
        other.setUseDevice(round != 1);
        other.selectDriver(1);
        other.init(nullptr);
        const auto& bytes = oggtest::music(3 * 44100);
        other.setMusicData(bytes.data(), bytes.size());
        other.play();
        EXPECT_TRUE(other.isLoaded());
        platform::sleepMs(20 + 10 * round);
        if (round == 2) {
            other.shutdown(); // explicit, then once more by the destructor
            EXPECT_FALSE(other.isPlaying());
            EXPECT_FALSE(other.isLoaded());
            EXPECT_EQ(other.getPosition(), 0);
            EXPECT_EQ(other.getBuffer(), nullptr);
        }
    }
    sound->play();
    platform::sleepMs(20);
    sound.reset();
}

TEST(SoundCaptureTest, DiskDriverPlaysTheDecodedStream)
{
    char directory[] = "/tmp/sound-capture-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string capturePath = std::string(directory) + "/played.raw";
    const char* previousDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string savedDriver = previousDriver ? previousDriver : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capturePath.c_str(), 1);

    const int frames = 3 * 44100;
    {
        SoundSystem sound;
        sound.selectDriver(1);
        sound.init(nullptr);
        if (sound.getBuffer()->backend() != platform::SoundBuffer::Backend::Device) {
            sound.shutdown();
            previousDriver ? setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
            GTEST_SKIP() << "SDL's disk driver does not open here";
        }
        const auto& bytes = oggtest::music(frames);
        sound.setMusicData(bytes.data(), bytes.size());
        sound.play();
        // Past the middle of the buffer and past its end, so both halves were refilled;
        // the position comes from the callbacks, so all of it has reached the file.
        const std::int64_t start = nowNs();
        while (sound.getPosition() < kRate * 14 / 10 && secondsSince(start) < 10)
            platform::sleepMs(20);
        sound.shutdown();
    }
    previousDriver ? setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(capturePath, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(capturePath.c_str());
    rmdir(directory);
    std::vector<std::int16_t> played(raw.size() / 2);
    std::memcpy(played.data(), raw.data(), played.size() * 2);

    // Callbacks before play() gave silence; the music starts at the first loud sample.
    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(frames);
    auto firstLoud = [](const std::vector<std::int16_t>& s) {
        for (std::size_t i = 0; i < s.size(); i += 2)
            if (std::abs(s[i]) > 3000)
                return i;
        return s.size();
    };
    const std::size_t playedStart = firstLoud(played);
    const std::size_t referenceStart = firstLoud(reference);
    ASSERT_LT(playedStart, played.size()) << "something was heard";
    ASSERT_LT(referenceStart, std::size_t(1000));
    const std::size_t begin = playedStart - std::min(playedStart, referenceStart);
    const std::size_t available = (played.size() - begin) / 2 * 2;
    // At least a second and a quarter of music: the refilled halves are in it.
    const std::size_t compared = std::min<std::size_t>(available, std::size_t(44100 * 5 / 4) * 2);
    ASSERT_GE(compared, std::size_t(44100 * 2)) << "captured " << played.size() / 2 << " frames";
    // Allow the alignment to be a few frames off.
    double best = 0;
    for (long lag = -8; lag <= 8; lag += 2) {
        if (long(begin) + lag < 0)
            continue;
        const std::size_t n = std::min(compared, played.size() - (begin + lag));
        best = std::max(best, oggtest::correlation(played.data() + begin + lag, reference.data(), n));
    }
    EXPECT_GT(best, 0.98);
}
