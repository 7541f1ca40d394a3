#include "platform/audio/MusicStream.h"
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
