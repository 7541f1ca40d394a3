#include "platform/audio/MusicStream.h"
#include "platform/audio/RateScale.h"
#include "tests/support/OggTestMusic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Everything the stream gives from where it stands, as 16-bit stereo samples.
std::vector<std::int16_t> streamToEnd(platform::MusicStream& stream)
{
    std::vector<std::int16_t> samples;
    unsigned char chunk[4000];
    for (long got; (got = stream.read(chunk, sizeof chunk)) > 0;) {
        EXPECT_EQ(got % 4, 0) << "whole stereo frames";
        const std::size_t at = samples.size();
        samples.resize(at + std::size_t(got) / 2);
        std::memcpy(samples.data() + at, chunk, std::size_t(got));
    }
    return samples;
}

// One side of the stereo samples.
std::vector<std::int16_t> side(const std::vector<std::int16_t>& stereo, int which, std::size_t from, std::size_t count)
{
    std::vector<std::int16_t> one(count);
    for (std::size_t i = 0; i < count; ++i)
        one[i] = stereo[(from + i) * 2 + which];
    return one;
}

} // namespace

// Music at another rate or with one channel plays at its own speed: a second of the file is
// a second of the output's frames, and it sounds as the same tone made at the output's rate,
// at its start and seconds later. SDL's resampler drifts when a piece handed in does not
// convert to a whole number of output frames: at 44,056 or 11,111 Hz a tenth of a second
// (or 1,000 frames) at a time puts the fifth second 20 to 30 frames early, which the rates
// that divide evenly (a tenth of 48,000 Hz is 4,410 output frames) never show.
TEST(MusicStreamTest, AnyRateMonoOrStereoPlaysAtItsOwnSpeed)
{
    struct Case {
        long rate;
        int channels;
    } cases[] = {{22050, 1}, {48000, 2}, {44100, 1}, {32000, 2}, {44056, 2}, {11111, 1}};
    const std::vector<std::int16_t> heard = oggtest::makeToneAt(6 * 44100, 44100, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        const std::vector<unsigned char> ogg = oggtest::encodeAt(oggtest::makeToneAt(int(6 * c.rate), c.rate, c.channels), c.rate, c.channels);
        platform::MusicStream stream;
        ASSERT_TRUE(stream.open(ogg.data(), ogg.size()));
        EXPECT_TRUE(stream.converts());
        EXPECT_EQ(stream.getRate(), c.rate);
        EXPECT_EQ(stream.getChannels(), c.channels);
        const std::vector<std::int16_t> out = streamToEnd(stream);
        // Six seconds of output, to the frame.
        EXPECT_NEAR(double(out.size() / 2), 6.0 * 44100, 1.0);
        EXPECT_NEAR(double(stream.tell()), double(out.size() / 2), 0.5);
        ASSERT_GE(out.size(), std::size_t(6 * 44000 * 2));
        // Left as the tone at the output's rate; mono on both sides.
        const std::size_t count = 22050;
        for (std::size_t from : {std::size_t(4410), std::size_t(5 * 44100)}) {
            SCOPED_TRACE(from);
            EXPECT_GT(oggtest::correlation(side(out, 0, from, count).data(), side(heard, 0, from, count).data(), count), 0.98);
            if (c.channels == 1)
                EXPECT_EQ(side(out, 0, from, count), side(out, 1, from, count));
            else
                EXPECT_GT(oggtest::correlation(side(out, 1, from, count).data(), side(heard, 1, from, count).data(), count), 0.98);
        }

        // A seek stands at that output frame: what follows is the music from that second on.
        const std::int64_t target = 44100 + 11025;
        ASSERT_TRUE(stream.seek(target));
        EXPECT_EQ(stream.tell(), target);
        const std::vector<std::int16_t> after = streamToEnd(stream);
        ASSERT_GE(after.size(), std::size_t(20000 * 2));
        EXPECT_GT(oggtest::correlation(side(after, 0, 200, 20000).data(), side(heard, 0, target + 200, 20000).data(), 20000), 0.95);
        EXPECT_FALSE(stream.seek(10 * 44100)) << "past the end of the file";
    }
}

TEST(MusicStreamTest, TheOutputsOwnFormatIsReadAsTheDecoderGivesIt)
{
    const std::vector<unsigned char>& ogg = oggtest::music(20000);
    platform::MusicStream stream;
    ASSERT_TRUE(stream.open(ogg.data(), ogg.size()));
    EXPECT_FALSE(stream.converts());
    EXPECT_EQ(streamToEnd(stream), oggtest::decodedMusic(20000));
}

TEST(MusicStreamTest, FormatsItCannotPlayAreRefused)
{
    EXPECT_TRUE(platform::MusicStream::canPlay(1, 8000));
    EXPECT_TRUE(platform::MusicStream::canPlay(2, 192000));
    EXPECT_FALSE(platform::MusicStream::canPlay(6, 44100));
    EXPECT_FALSE(platform::MusicStream::canPlay(2, 999));
    EXPECT_FALSE(platform::MusicStream::canPlay(2, 384001));
    const std::vector<unsigned char> six = oggtest::encodeAt(std::vector<std::int16_t>(6 * 4410), 44100, 6);
    platform::MusicStream stream;
    EXPECT_FALSE(stream.open(six.data(), six.size()));
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.read(nullptr, 0), -1);
}

// A joined file is played only when every part can be: a part the program cannot play, first
// or second, by its channels or its rate, refuses the whole file at its open (the music check
// names the part), where the stream would otherwise fail or play it only when it got there.
TEST(MusicStreamTest, AJoinedFileWithAPartItCannotPlayIsRefused)
{
    const std::vector<unsigned char> stereo = oggtest::encodeAt(oggtest::makeToneAt(44100, 44100, 2), 44100, 2, 21);
    const std::vector<unsigned char> mono = oggtest::encodeAt(oggtest::makeToneAt(22050, 22050, 1), 22050, 1, 22);
    const std::vector<unsigned char> six = oggtest::encodeAt(std::vector<std::int16_t>(6 * 4410), 44100, 6, 23);
    struct Case {
        const char* name;
        std::vector<unsigned char> first, second;
        bool plays;
    } cases[] = {
        {"both playable", stereo, mono, true},
        {"a first part of six channels", six, mono, false},
        {"a second part of six channels", stereo, six, false},
        {"a second part at 999 Hz", stereo, oggtest::withStatedRate(mono, 999), false},
        {"a second part at 384,001 Hz", stereo, oggtest::withStatedRate(mono, 384001), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> joined = c.first;
        joined.insert(joined.end(), c.second.begin(), c.second.end());
        platform::MusicStream stream;
        EXPECT_EQ(stream.open(joined.data(), joined.size()), c.plays);
        EXPECT_EQ(stream.isOpen(), c.plays);
        EXPECT_EQ(stream.lastError(), 0) << "the decoder read it";
        if (c.plays)
            EXPECT_EQ(stream.getPartCount(), 2);
        else
            EXPECT_EQ(stream.read(nullptr, 0), -1);
    }
}

// A file of two parts (two files joined, each its own stream) at two rates and channel counts:
// each part plays at its own speed for its own length, one after the other, and a seek finds
// its place in either. A first part whose audio is one page is played too (libvorbisfile
// alone starts in the second).
TEST(MusicStreamTest, EachPartOfAJoinedFilePlaysAtItsOwnRate)
{
    struct Part {
        double seconds;
        long rate;
        int channels;
    };
    struct Case {
        Part first, second;
        // Output frames at 44,100 Hz: each part's seconds times 44,100.
        std::int64_t frames;
    } cases[] = {
        {{2.0, 44100, 2}, {2.0, 22050, 1}, 176400},
        {{2.0, 22050, 1}, {2.0, 44100, 2}, 176400},
        {{1.5, 48000, 2}, {1.25, 32000, 1}, 66150 + 55125},
        {{0.5, 22050, 1}, {1.0, 44100, 2}, 22050 + 44100},
    };
    const std::vector<std::int16_t> heard = oggtest::makeToneAt(2 * 44100, 44100, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.rate << " Hz x" << c.first.channels << " then " << c.second.rate << " Hz x"
                                        << c.second.channels);
        std::vector<unsigned char> ogg;
        int serial = 50;
        for (const Part& p : {c.first, c.second}) {
            const int frames = int(p.seconds * double(p.rate) + 0.5);
            const std::vector<unsigned char> part =
                oggtest::encodeAt(oggtest::makeToneAt(frames, p.rate, p.channels), p.rate, p.channels, ++serial);
            ogg.insert(ogg.end(), part.begin(), part.end());
        }
        const std::vector<oggtest::OggPage> pages = oggtest::pagesOf(ogg);
        const std::size_t audio = oggtest::firstAudioPage(pages);
        const bool firstOfOnePage = audio + 1 < pages.size() && pages[audio + 1].granule == 0;
        if (&c == &cases[3]) {
            ASSERT_TRUE(firstOfOnePage) << "the last case's first part holds one audio page";
        }
        platform::MusicStream stream;
        ASSERT_TRUE(stream.open(ogg.data(), ogg.size()));
        EXPECT_EQ(stream.getPartCount(), 2);
        EXPECT_EQ(stream.getFrameCount(), c.frames);
        const std::vector<std::int16_t> out = streamToEnd(stream);
        ASSERT_EQ(std::int64_t(out.size() / 2), c.frames);
        EXPECT_EQ(stream.tell(), c.frames);
        // Each part sounds as its tone from its own start, at the output's rate.
        const std::size_t secondStart = std::size_t(c.first.seconds * 44100 + 0.5);
        const std::size_t count = 11025;
        for (std::size_t start : {std::size_t(0), secondStart}) {
            SCOPED_TRACE(start);
            const int channels = start == 0 ? c.first.channels : c.second.channels;
            EXPECT_GT(oggtest::correlation(side(out, 0, start + 2205, count).data(), side(heard, 0, 2205, count).data(), count), 0.98);
            if (channels == 1)
                EXPECT_EQ(side(out, 0, start + 2205, count), side(out, 1, start + 2205, count));
            else
                EXPECT_GT(oggtest::correlation(side(out, 1, start + 2205, count).data(), side(heard, 1, 2205, count).data(), count), 0.98);
        }
        // A seek into the second part, and back into the first.
        for (std::size_t target : {secondStart + 4410, std::size_t(4410)}) {
            SCOPED_TRACE(target);
            ASSERT_TRUE(stream.seek(std::int64_t(target)));
            EXPECT_EQ(stream.tell(), std::int64_t(target));
            const std::vector<std::int16_t> after = streamToEnd(stream);
            EXPECT_EQ(after.size() / 2, std::size_t(c.frames) - target);
            const std::size_t from = target < secondStart ? target : target - secondStart;
            EXPECT_GT(oggtest::correlation(side(after, 0, 200, 8000).data(), side(heard, 0, from + 200, 8000).data(), 8000), 0.95);
        }
    }
}

// Converted music that lasts no whole number of seconds plays to its last frame: 1.7 s at
// 22,050 Hz are 74,970 output frames, 2.35 s at 32,000 Hz 103,635, and the music is heard to
// the end.
TEST(MusicStreamTest, ConvertedMusicOfAPartSecondPlaysToItsLastFrame)
{
    struct Case {
        int frames;
        long rate;
        int channels;
        std::int64_t output;
    } cases[] = {{37485, 22050, 1, 74970}, {75200, 32000, 2, 103635}, {1700, 1000, 1, 74970}, {2350, 1000, 2, 103635}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz");
        const std::vector<unsigned char> ogg =
            oggtest::encodeAt(oggtest::makeToneAt(c.frames, c.rate, c.channels), c.rate, c.channels);
        platform::MusicStream stream;
        ASSERT_TRUE(stream.open(ogg.data(), ogg.size()));
        EXPECT_EQ(stream.getFrameCount(), c.output);
        const std::vector<std::int16_t> out = streamToEnd(stream);
        ASSERT_EQ(std::int64_t(out.size() / 2), c.output);
        const std::vector<std::int16_t> heard = oggtest::makeToneAt(int(c.output), 44100, 2);
        const std::size_t count = 8820;
        const std::size_t from = std::size_t(c.output) - count - 2205;
        EXPECT_GT(oggtest::correlation(side(out, 0, from, count).data(), side(heard, 0, from, count).data(), count), 0.98)
            << "its last tenth of a second but one";
    }
}

// Converted music damaged partway ends with the decoder's error where the damage is, not
// as if it had ended there: 22,050 Hz mono without its second audio page plays its first
// page (each file frame two output frames), then says why it stops.
TEST(MusicStreamTest, DamagedConvertedMusicEndsWithItsError)
{
    const std::vector<unsigned char> whole = oggtest::encodeAt(oggtest::makeToneAt(10 * 22050, 22050, 1), 22050, 1);
    const std::vector<oggtest::OggPage> pages = oggtest::pagesOf(whole);
    const std::size_t audio = oggtest::firstAudioPage(pages);
    ASSERT_LT(audio + 2, pages.size());
    std::vector<unsigned char> holed(whole.begin(), whole.begin() + std::ptrdiff_t(pages[audio + 1].at));
    holed.insert(holed.end(), whole.begin() + std::ptrdiff_t(pages[audio + 2].at), whole.end());
    platform::MusicStream stream;
    ASSERT_TRUE(stream.open(holed.data(), holed.size()));
    std::int64_t frames = 0;
    unsigned char chunk[4000];
    long got = 0;
    while ((got = stream.read(chunk, sizeof chunk)) > 0)
        frames += got / 4;
    EXPECT_LT(got, 0) << "a damage, not the end";
    EXPECT_STREQ(platform::MusicStream::describe(stream.lastError()), "a gap in the data (OV_HOLE)");
    EXPECT_EQ(frames, 2 * pages[audio].granule);
    EXPECT_LT(stream.read(chunk, sizeof chunk), 0) << "and again when read on";
}

// A count at one rate as the count at another, exact and rounded toward zero, where the
// product of the count and the rate lies far beyond 64 bits: ten days of nanoseconds as frames
// at 384,000 Hz, and back.
TEST(RateScaleTest, LongCountsScaleExactly)
{
    const std::int64_t kTenDays = 864000;
    const std::int64_t kNanosecond = 1000000000;
    struct Case {
        std::int64_t count, fromRate, toRate, scaled;
    } cases[] = {
        {kTenDays * kNanosecond + kNanosecond / 2, kNanosecond, 384000, kTenDays * 384000 + 192000},
        {kTenDays * kNanosecond - 1, kNanosecond, 44100, kTenDays * 44100 - 1},
        {kTenDays * 384000 + 1, 384000, kNanosecond, kTenDays * kNanosecond + 2604},
        {37485, 22050, 44100, 74970},
        {1, 44100, 22050, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " at " << c.fromRate << " to " << c.toRate);
        EXPECT_EQ(platform::scaleToRate(c.count, c.fromRate, c.toRate), c.scaled);
    }
    // Seconds made of whole frames give those frames back: 15 / 44,100 s times 44,100 is a
    // little below 15, which cut toward zero would make 14.
    for (std::int64_t frames : {std::int64_t(15), std::int64_t(23), std::int64_t(74970), std::int64_t(7938000)})
        EXPECT_EQ(platform::framesOfSeconds(double(frames) / 44100.0, 44100), frames);
}
