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

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr std::int64_t kFramesPerSecond = 44100;

std::int64_t nowNs()
{
    return platform::monotonicNanoseconds();
}

// The ring's samples as 16-bit values (stereo interleaved).
std::vector<std::int16_t> ringSamples(SoundSystem& sound)
{
    platform::SoundBuffer* buffer = sound.getBuffer();
    std::vector<std::int16_t> samples(buffer->size() / 2);
    EXPECT_TRUE(buffer->read(0, samples.data(), buffer->size()));
    return samples;
}

// A sound system on the silent output with its real thread, under a hand-moved clock: the
// silent output plays exactly the time the test moves on, and the test waits for the
// thread's own passes, so no reading depends on how promptly a busy machine runs either
// thread.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousClock = platform::setClockSource([this] { return handNs.load(); });
        sound = std::make_unique<SoundSystem>();
        sound->setUseDevice(false);
        sound->selectDriver(1);
        sound->init(nullptr);
    }
    void TearDown() override
    {
        sound.reset();
        platform::setClockSource(previousClock);
    }
    void load(int frames)
    {
        const auto& bytes = oggtest::music(frames);
        sound->setMusicData(bytes.data(), bytes.size());
        ASSERT_TRUE(sound->isLoaded());
    }
    void play()
    {
        sound->play();
        playedAt = handNs.load();
    }
    void advanceMs(double ms) { handNs += std::int64_t(ms * 1e6); }
    // Frames the silent output has played since play() (or the last restart at `since`).
    std::int64_t playedFrames(std::int64_t since = -1) const
    {
        return platform::SoundBuffer::framesIn(handNs.load() - (since < 0 ? playedAt : since));
    }
    // Waits until the thread has made a whole pass that began after the clock last moved.
    void waitForPass()
    {
        const std::uint64_t before = sound->getPassCount();
        for (int i = 0; i < 60000 && sound->getPassCount() < before + 2; ++i)
            platform::sleepMs(1);
        ASSERT_GE(sound->getPassCount(), before + 2) << "the sound thread made no pass in a minute";
    }

    std::atomic<std::int64_t> handNs{7000000000};
    std::int64_t playedAt = 0;
    platform::ClockSource previousClock;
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
    play();
    EXPECT_EQ(sound->getPosition(), 0);

    // Uneven steps, so that the passes fall everywhere about the ring's two wraps: the position
    // is the frame the output plays at every reading, after a pass of the thread or long
    // after one (the thread is as late as a busy machine makes it).
    const double shortSteps[] = {3.0, 15.0, 7.5, 11.0, 1.0};
    const double longSteps[] = {23.0, 61.0, 37.5, 45.0};
    std::int64_t previous = 0;
    auto read = [&] {
        const std::int64_t position = sound->getPosition();
        EXPECT_GE(position, previous) << "the position ran backwards at frame " << playedFrames();
        previous = position;
        return position;
    };
    for (int i = 0; playedFrames() < 2 * kFramesPerSecond + kFramesPerSecond / 4; ++i) {
        waitForPass();
        ASSERT_EQ(read(), playedFrames()) << "after a pass: the frame being played";
        advanceMs(shortSteps[i % 5]);
        ASSERT_EQ(read(), playedFrames()) << "a step later, before the thread's next pass";
        advanceMs(longSteps[i % 4]);
        ASSERT_EQ(read(), playedFrames()) << "many steps later";
    }
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_GT(previous, 2 * kFramesPerSecond) << "two wraps of the one-second buffer were counted";
}

TEST_F(SoundSystemTest, PauseAndResumeContinueAtTheSameFrame)
{
    load(3 * 44100);
    play();
    advanceMs(300);
    waitForPass();
    sound->setPaused(true);
    EXPECT_TRUE(sound->isPaused());
    const std::int64_t held = sound->getPosition();
    EXPECT_EQ(held, platform::SoundBuffer::framesIn(300000000));
    advanceMs(100);
    waitForPass();
    EXPECT_EQ(sound->getPosition(), held) << "a paused position stands still";
    sound->setPaused(true);
    EXPECT_EQ(sound->getPosition(), held) << "pausing twice keeps the position";

    sound->setPaused(false);
    const std::int64_t resumedAt = nowNs();
    EXPECT_FALSE(sound->isPaused());
    EXPECT_EQ(sound->getPosition(), held) << "resuming starts at the held frame";

    // The buffer was refilled from the decoder at the held frame: its first part is the
    // music from there on.
    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(3 * 44100);
    const std::vector<std::int16_t> ring = ringSamples(*sound);
    const std::size_t count = 2 * 10000;
    ASSERT_GE(reference.size(), std::size_t(held) * 2 + count);
    EXPECT_GT(oggtest::correlation(ring.data(), reference.data() + held * 2, count), 0.99);

    advanceMs(200);
    waitForPass();
    EXPECT_EQ(sound->getPosition(), held + playedFrames(resumedAt));
}

TEST_F(SoundSystemTest, SeekSkipAndVolume)
{
    load(3 * 44100);
    sound->play();
    sound->setPaused(true);
    sound->setPosition(5 * kFramesPerSecond);
    EXPECT_EQ(sound->getPosition(), 5 * kFramesPerSecond) << "a seek while paused moves the held position";
    sound->skip(-10 * kFramesPerSecond);
    EXPECT_EQ(sound->getPosition(), 0) << "skipping back stops at the start";
    sound->skip(kFramesPerSecond / 2);
    EXPECT_EQ(sound->getPosition(), kFramesPerSecond / 2);

    sound->setPaused(false);
    sound->skip(-10 * kFramesPerSecond);
    EXPECT_EQ(sound->getPosition(), 0) << "a skip while playing reads its frame at once";
    advanceMs(40);
    sound->setPosition(2 * kFramesPerSecond);
    EXPECT_EQ(sound->getPosition(), 2 * kFramesPerSecond);
    advanceMs(10);
    EXPECT_NEAR(double(sound->getPosition()), double(2 * kFramesPerSecond + platform::SoundBuffer::framesIn(10000000)), 1.0)
        << "and plays on from there";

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
    } cases[] = {{"setPosition(5 s)", false, 5 * kFramesPerSecond}, {"skip(+10 s)", true, 10 * kFramesPerSecond}};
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
    sound->setPosition(-kFramesPerSecond);
    EXPECT_EQ(sound->getPosition(), 0);
    sound->setPaused(false);
    advanceMs(30);
    sound->setPosition(-2 * kFramesPerSecond);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(sound->getPosition(), 0);

    // A target inside the music still plays from there.
    load(3 * 44100);
    sound->play();
    sound->setPosition(2 * kFramesPerSecond);
    EXPECT_TRUE(sound->isPlaying());
    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(3 * 44100);
    const std::vector<std::int16_t> ring = ringSamples(*sound);
    EXPECT_GT(oggtest::correlation(ring.data(), reference.data() + 2 * kFramesPerSecond * 2, 2 * 10000), 0.99);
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
        advanceMs(60);
        waitForPass();
        sound->skip(kFramesPerSecond / 10);
        sound->setPosition(kFramesPerSecond);
        advanceMs(30);
        waitForPass();
        EXPECT_GE(sound->getPosition(), 0);
        EXPECT_LE(sound->getPosition(), 10 * kFramesPerSecond) << "never past the end of the file's music";
    }
    // Not a stream at all: silence without an end plays in its place, and the position runs
    // as it plays, so the clock does not stand still.
    sound->setMusicData(garbage.data(), garbage.size());
    EXPECT_FALSE(sound->getMusicCheck().playable());
    play();
    EXPECT_TRUE(sound->isPlaying());
    for (std::int16_t sample : ringSamples(*sound))
        ASSERT_EQ(sample, 0);
    for (int i = 0; i < 15; ++i) {
        advanceMs(100);
        waitForPass();
    }
    EXPECT_EQ(sound->getPosition(), playedFrames()) << "a second and a half, past a wrap of the ring";
    EXPECT_TRUE(sound->isPlaying());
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
    ASSERT_GT(holeFrame, kFramesPerSecond);
    ASSERT_LT(holeFrame, kFramesPerSecond + kFramesPerSecond / 2);
    std::vector<unsigned char> holed(good.begin(), good.begin() + pages[firstAudio + 1]);
    holed.insert(holed.end(), good.begin() + pages[firstAudio + 2], good.end());

    sound->setMusicData(holed.data(), holed.size());
    EXPECT_DOUBLE_EQ(sound->getMusicCheck().seconds, double(holeFrame) / kFramesPerSecond) << "known before it plays";
    play();
    EXPECT_TRUE(sound->isPlaying());
    // Once the cursor has crossed the middle, the first half has been refilled: the music up
    // to the hole, then silence; nothing was written past the range the refill locked (the
    // other half still holds the first second).
    while (playedFrames() < SoundSystem::kHalfFrames + kFramesPerSecond / 20) {
        advanceMs(10);
        waitForPass();
    }
    const std::vector<std::int16_t> ring = ringSamples(*sound);
    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(10 * 44100);
    const std::size_t before = std::size_t(holeFrame - kFramesPerSecond) * 2;
    EXPECT_EQ(0, std::memcmp(ring.data(), reference.data() + kFramesPerSecond * 2, before * 2));
    for (std::size_t i = before; i < std::size_t(SoundSystem::kHalfFrames) * 2; ++i)
        ASSERT_EQ(ring[i], 0) << "sample " << i;
    EXPECT_EQ(0, std::memcmp(ring.data() + SoundSystem::kHalfFrames * 2, reference.data() + SoundSystem::kHalfFrames * 2,
                             std::size_t(SoundSystem::kHalfFrames) * 4));
    EXPECT_TRUE(sound->isPlaying()) << "the music plays on up to the hole";

    while (sound->isPlaying() && playedFrames() < 5 * kFramesPerSecond) {
        advanceMs(10);
        waitForPass();
    }
    ASSERT_FALSE(sound->isPlaying()) << "the hole ended the music";
    EXPECT_GE(playedFrames(), holeFrame) << "not before the music up to the hole was heard";
    EXPECT_LT(playedFrames(), holeFrame + kFramesPerSecond / 10) << "soon after the hole was heard";
    EXPECT_EQ(sound->getPosition(), 0);
    EXPECT_TRUE(capture.boxes().empty());
    // One line says where and why.
    int reports = 0;
    for (const std::string& line : capture.lines()) {
        if (line.rfind("SoundSystem::fill - music: cannot decode at ", 0) == 0) {
            ++reports;
            EXPECT_NE(line.find("a gap in the data (OV_HOLE); silence from there"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(reports, 1);
}

TEST_F(SoundSystemTest, MusicFileThatCannotBePlayedIsNamedByPathAndCause)
{
    SavedFileLayer savedFileLayer;
    TempDirectory dir;
    baseDirectory = dir.path().c_str();
    demoConfig.clear();
    const std::string musicPath = "music/";
    demoConfig.setString("musicPath", musicPath.c_str());
    const auto& good = oggtest::music(44100);
    dir.write("music/good.ogg", std::string(good.begin(), good.end()));
    dir.write("music/notes.ogg", std::string(4096, 'x'));

    sound->setMP3Source("good");
    EXPECT_TRUE(sound->getMusicCheck().playable());
    EXPECT_DOUBLE_EQ(sound->getMusicCheck().seconds, 1.0);
    EXPECT_EQ(SoundSystem::checkMusicFile("good").seconds, 1.0) << "the same read from the file";

    sound->setMP3Source("notes");
    const MusicCheck& check = sound->getMusicCheck();
    EXPECT_EQ(std::string(check.file.getCString()), dir.path() + "music/notes.ogg");
    EXPECT_EQ(std::string(check.cause.getCString()), "is text, not Ogg Vorbis");
    EXPECT_FALSE(SoundSystem::checkMusicFile("notes").playable());
    EXPECT_FALSE(SoundSystem::checkMusicFile("nosuch").found);
    EXPECT_TRUE(capture.boxes().empty());
    demoConfig.clear();
}

// Music at another rate plays at its own speed: three seconds of it end when three seconds
// of output frames have been heard, and the clock counts them.
TEST_F(SoundSystemTest, MusicAtAnotherRateEndsAfterItsOwnLength)
{
    struct Case {
        long rate;
        int channels;
    } cases[] = {{22050, 1}, {48000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        const std::vector<unsigned char> ogg =
            oggtest::encodeAt(oggtest::makeToneAt(int(3 * c.rate), c.rate, c.channels), c.rate, c.channels);
        sound->setMusicData(ogg.data(), ogg.size());
        EXPECT_DOUBLE_EQ(sound->getMusicCheck().seconds, 3.0);
        play();
        std::int64_t last = 0;
        while (sound->isPlaying() && playedFrames() < 5 * kFramesPerSecond) {
            advanceMs(20);
            waitForPass();
            if (sound->isPlaying())
                last = sound->getPosition();
        }
        EXPECT_FALSE(sound->isPlaying());
        EXPECT_GE(last, 3 * kFramesPerSecond - kFramesPerSecond / 50) << "the clock ran on to its end";
        EXPECT_GE(playedFrames(), 3 * kFramesPerSecond) << "not before its last frame was heard";
        EXPECT_LT(playedFrames(), 3 * kFramesPerSecond + kFramesPerSecond / 20) << "soon after it";
    }
}

// Music whose first audio page is lost plays at its true time: silence in place of what is
// lost, then the music at the frames the whole file has it at, so that the clock, which
// counts from the start, and the music agree.
TEST_F(SoundSystemTest, MusicThatLostItsStartPlaysAtItsTrueTime)
{
    const int frames = 5 * 44100;
    const std::vector<unsigned char> damaged = oggtest::withFirstAudioPageDamaged(oggtest::music(frames));
    sound->setMusicData(damaged.data(), damaged.size());
    const MusicCheck& check = sound->getMusicCheck();
    EXPECT_TRUE(check.playable());
    EXPECT_DOUBLE_EQ(check.seconds, 5.0);
    const std::size_t lost = std::size_t(check.lostSeconds * kFramesPerSecond + 0.5);
    ASSERT_GT(lost, 1000u);
    const std::size_t ringFrames = std::size_t(kFramesPerSecond);
    const std::vector<std::int16_t>& whole = oggtest::decodedMusic(frames);
    // From the start, and from a little before the first frame that is heard.
    for (std::size_t from : {std::size_t(0), lost - 1000}) {
        SCOPED_TRACE(from);
        if (from == 0)
            play();
        else
            sound->setPosition(std::int64_t(from));
        const std::vector<std::int16_t> ring = ringSamples(*sound);
        const std::size_t silent = std::min(lost - from, ringFrames);
        for (std::size_t i = 0; i < 2 * silent; ++i)
            ASSERT_EQ(ring[i], 0) << "sample " << i;
        EXPECT_EQ(0, std::memcmp(ring.data() + 2 * silent, whole.data() + 2 * (from + silent), (ringFrames - silent) * 4));
    }
    EXPECT_TRUE(capture.boxes().empty());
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
    off.skip(kFramesPerSecond);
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
        // The disk driver plays in real time; the minute only guards against a hang.
        const std::int64_t start = nowNs();
        while (sound.getPosition() < kFramesPerSecond * 14 / 10 && nowNs() - start < 60000000000)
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
