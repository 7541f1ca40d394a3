#include "platform/audio/OggDecoder.h"
#include "tests/support/OggTestMusic.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstring>
#include <vector>

namespace {

constexpr int musicFrames = 20000;

// Reads from the decoder's current frame to the end of the stream.
std::vector<std::int16_t> readToEnd(platform::OggDecoder& decoder)
{
    std::vector<std::int16_t> samples;
    unsigned char chunk[4096];
    for (long got; (got = decoder.read(chunk, sizeof chunk)) > 0;) {
        const std::size_t at = samples.size();
        samples.resize(at + std::size_t(got) / 2);
        std::memcpy(samples.data() + at, chunk, std::size_t(got));
    }
    return samples;
}

} // namespace

TEST(OggDecoderTest, DecodesTheWholeStreamAsTheReferenceDoes)
{
    const std::vector<unsigned char>& ogg = oggtest::music(musicFrames);
    platform::OggDecoder decoder;
    ASSERT_TRUE(decoder.open(ogg.data(), ogg.size()));
    EXPECT_EQ(decoder.getChannels(), 2);
    EXPECT_EQ(decoder.getRate(), 44100);
    EXPECT_EQ(decoder.tell(), 0);
    EXPECT_EQ(readToEnd(decoder), oggtest::decodedMusic(musicFrames));
    EXPECT_EQ(decoder.tell(), musicFrames);
}

TEST(OggDecoderTest, SeekStandsAtTheFrameAndRefusesFramesTheStreamLacks)
{
    const std::vector<unsigned char>& ogg = oggtest::music(musicFrames);
    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(musicFrames);
    platform::OggDecoder decoder;
    ASSERT_TRUE(decoder.open(ogg.data(), ogg.size()));
    ASSERT_TRUE(decoder.seek(12345));
    EXPECT_EQ(decoder.tell(), 12345);
    const std::vector<std::int16_t> rest = readToEnd(decoder);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), reference.begin() + 2 * 12345, reference.end()));
    EXPECT_FALSE(decoder.seek(musicFrames + 44100));
    EXPECT_FALSE(decoder.seek(-1));
}

TEST(OggDecoderTest, BytesThatAreNoStreamLeaveItClosed)
{
    const std::vector<unsigned char>& ogg = oggtest::music(musicFrames);
    const std::vector<unsigned char> garbage(512, 0x5a);
    const std::vector<unsigned char> truncated(ogg.begin(), ogg.begin() + 40);
    for (const std::vector<unsigned char>* bytes : {&garbage, &truncated}) {
        platform::OggDecoder decoder;
        EXPECT_FALSE(decoder.open(bytes->data(), bytes->size()));
        EXPECT_FALSE(decoder.isOpen());
        unsigned char chunk[64];
        EXPECT_LT(decoder.read(chunk, sizeof chunk), 0);
        EXPECT_LT(decoder.tell(), 0);
        EXPECT_FALSE(decoder.seek(0));
        EXPECT_EQ(decoder.getChannels(), 0);
    }
    // A decoder that failed once opens a good stream afterwards.
    platform::OggDecoder decoder;
    EXPECT_FALSE(decoder.open(garbage.data(), garbage.size()));
    EXPECT_TRUE(decoder.open(ogg.data(), ogg.size()));
    decoder.close();
    EXPECT_FALSE(decoder.isOpen());
}

TEST(OggDecoderTest, AStreamWhoseLastLinkHasNoHeadersIsRefused)
{
    // The last page claims to start a new link (another serial number, the first-page flag)
    // and no headers follow it. libvorbisfile refuses the stream, and loses 8 bytes doing so:
    // the sanitizer runs suppress that leak of the library by name (tests/support/TestMain).
    std::vector<unsigned char> ogg = oggtest::music(musicFrames);
    std::size_t last = 0;
    for (std::size_t at = 0; at + 4 <= ogg.size(); ++at) {
        if (std::memcmp(&ogg[at], "OggS", 4) == 0)
            last = at;
    }
    ASSERT_GT(last, 0u);
    ogg_page page{};
    page.header = &ogg[last];
    page.header_len = 27 + ogg[last + 26];
    page.body = page.header + page.header_len;
    page.body_len = static_cast<long>(ogg.size() - last) - page.header_len;
    page.header[5] |= 0x02;  // beginning of a stream
    page.header[16] ^= 0x20; // serial number
    ogg_page_checksum_set(&page);
    platform::OggDecoder decoder;
    EXPECT_FALSE(decoder.open(ogg.data(), ogg.size()));
    EXPECT_FALSE(decoder.isOpen());
}
