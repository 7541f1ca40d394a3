#include "platform/audio/OggDecoder.h"
#include "tests/support/OggTestMusic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace {

constexpr int kMusicFrames = 20000;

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

// Rewrites every page of a stream in place through change (given the page's header), then
// sets its checksum again.
template <typename Change>
void rewritePages(std::vector<unsigned char>& ogg, std::size_t from, Change change)
{
    for (std::size_t at = from; at + 27 <= ogg.size(); at += oggtest::pageLength(ogg, at)) {
        change(&ogg[at]);
        oggtest::setChecksum(ogg, at);
    }
}

// Where the stream's last page begins.
std::size_t lastPage(const std::vector<unsigned char>& ogg)
{
    std::size_t last = 0;
    for (std::size_t at = 0; at + 4 <= ogg.size(); ++at) {
        if (std::memcmp(&ogg[at], "OggS", 4) == 0)
            last = at;
    }
    return last;
}

// Makes the pages from there on a link of their own that has no headers: another serial
// number, and the first page flagged as the beginning of a stream.
void startHeaderlessLink(std::vector<unsigned char>& ogg, std::size_t from, unsigned char serial)
{
    ogg[from + 5] |= 0x02;
    rewritePages(ogg, from, [serial](unsigned char* header) { header[16] ^= serial; });
}

} // namespace

TEST(OggDecoderTest, DecodesTheWholeStreamAsTheReferenceDoes)
{
    const std::vector<unsigned char>& ogg = oggtest::music(kMusicFrames);
    platform::OggDecoder decoder;
    ASSERT_TRUE(decoder.open(ogg.data(), ogg.size()));
    EXPECT_EQ(decoder.getChannels(), 2);
    EXPECT_EQ(decoder.getRate(), 44100);
    EXPECT_EQ(decoder.tell(), 0);
    EXPECT_EQ(readToEnd(decoder), oggtest::decodedMusic(kMusicFrames));
    EXPECT_EQ(decoder.tell(), kMusicFrames);
}

TEST(OggDecoderTest, SeekStandsAtTheFrameAndRefusesFramesTheStreamLacks)
{
    const std::vector<unsigned char>& ogg = oggtest::music(kMusicFrames);
    const std::vector<std::int16_t>& reference = oggtest::decodedMusic(kMusicFrames);
    platform::OggDecoder decoder;
    ASSERT_TRUE(decoder.open(ogg.data(), ogg.size()));
    ASSERT_TRUE(decoder.seek(12345));
    EXPECT_EQ(decoder.tell(), 12345);
    const std::vector<std::int16_t> rest = readToEnd(decoder);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), reference.begin() + 2 * 12345, reference.end()));
    EXPECT_FALSE(decoder.seek(kMusicFrames + 44100));
    EXPECT_FALSE(decoder.seek(-1));
}

TEST(OggDecoderTest, BytesThatAreNoStreamLeaveItClosed)
{
    const std::vector<unsigned char>& ogg = oggtest::music(kMusicFrames);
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
    // the sanitizer runs suppress that leak of the library by name (main/LeakCheckDefaults.cpp).
    std::vector<unsigned char> ogg = oggtest::music(kMusicFrames);
    const std::size_t last = lastPage(ogg);
    ASSERT_GT(last, 0u);
    startHeaderlessLink(ogg, last, 0x20);
    platform::OggDecoder decoder;
    EXPECT_FALSE(decoder.open(ogg.data(), ogg.size()));
    EXPECT_FALSE(decoder.isOpen());
}

TEST(OggDecoderTest, AStreamWhoseThirdLinkHasNoHeadersIsRefused)
{
    // Two whole links, then a page that starts a third and no headers follow it. libvorbisfile
    // refuses the stream and drops the second link's headers, which libvorbis itself allocated
    // (so the leak's stack ends in libvorbis): suppressed by name like the one above.
    const std::vector<unsigned char>& link = oggtest::music(kMusicFrames);
    std::vector<unsigned char> ogg = link;
    ogg.insert(ogg.end(), link.begin(), link.end());
    rewritePages(ogg, link.size(), [](unsigned char* header) { header[16] ^= 0x10; });
    const std::size_t third = ogg.size();
    ogg.insert(ogg.end(), link.begin() + std::ptrdiff_t(lastPage(link)), link.end());
    startHeaderlessLink(ogg, third, 0x20);
    platform::OggDecoder decoder;
    EXPECT_FALSE(decoder.open(ogg.data(), ogg.size()));
    EXPECT_FALSE(decoder.isOpen());
    // The two whole links alone open.
    ogg.resize(third);
    EXPECT_TRUE(decoder.open(ogg.data(), ogg.size()));
}

// The first audio page fails its checksum: libvorbisfile passes over it without a word and
// starts with the next page's music. The decoder gives silence in place of what is lost and
// the rest at its own place, as the whole file decodes it there; the length stays the music's.
TEST(OggDecoderTest, AFirstAudioPageThatIsLostIsSilenceAndTheRestStaysInPlace)
{
    const int frames = 5 * 44100;
    const std::vector<unsigned char> damaged = oggtest::withFirstAudioPageDamaged(oggtest::music(frames));
    const std::vector<std::int16_t>& whole = oggtest::decodedMusic(frames);
    const std::vector<oggtest::OggPage> pages = oggtest::pagesOf(damaged);
    const std::int64_t pageEnd = pages[oggtest::firstAudioPage(pages)].granule;
    platform::OggDecoder decoder;
    ASSERT_TRUE(decoder.open(damaged.data(), damaged.size()));
    const std::int64_t lost = decoder.getLostStart();
    // The whole page, and less than a long block more (the first block after it only primes).
    EXPECT_GE(lost, pageEnd);
    EXPECT_LT(lost, pageEnd + 2048);
    EXPECT_EQ(decoder.getFrameCount(), frames);
    const std::vector<std::int16_t> read = readToEnd(decoder);
    ASSERT_EQ(read.size(), whole.size());
    EXPECT_EQ(decoder.tell(), frames);
    for (std::size_t i = 0; i < std::size_t(lost) * 2; ++i)
        ASSERT_EQ(read[i], 0) << "sample " << i;
    EXPECT_TRUE(std::equal(read.begin() + 2 * lost, read.end(), whole.begin() + 2 * lost));
    // A seek into the silence, and past it.
    for (std::int64_t target : {lost / 2, lost + 1000}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(decoder.seek(target));
        EXPECT_EQ(decoder.tell(), target);
        const std::vector<std::int16_t> rest = readToEnd(decoder);
        ASSERT_EQ(rest.size(), whole.size() - 2 * std::size_t(target));
        const std::size_t silent = std::size_t(std::max<std::int64_t>(lost - target, 0)) * 2;
        EXPECT_TRUE(std::all_of(rest.begin(), rest.begin() + std::ptrdiff_t(silent), [](std::int16_t s) { return s == 0; }));
        EXPECT_TRUE(std::equal(rest.begin() + std::ptrdiff_t(silent), rest.end(), whole.begin() + 2 * target + std::ptrdiff_t(silent)));
    }
    // The whole file loses nothing.
    ASSERT_TRUE(decoder.open(oggtest::music(frames).data(), oggtest::music(frames).size()));
    EXPECT_EQ(decoder.getLostStart(), 0);
}

// What a file's pages state, stream by stream, each at its own rate, and the decoder's part it
// plays in: the streams of a joined file, two of one serial number too (the decoder takes those
// for one part, and the stream after them for the next), and only the Vorbis streams (a stream
// of another codec beside the music, which the decoder passes over, states no length of the
// music however its header reads and whatever its last page says).
TEST(OggDecoderTest, TheStatedPartsAreTheFilesVorbisStreams)
{
    using Stated = std::vector<std::tuple<long, std::int64_t, int>>;
    const std::vector<unsigned char> stereo = oggtest::encodeAt(oggtest::makeToneAt(2 * 44100, 44100, 2), 44100, 2, 31);
    const std::vector<unsigned char> mono = oggtest::encodeAt(oggtest::makeToneAt(3 * 22050, 22050, 1), 22050, 1, 32);
    const std::vector<unsigned char> monoOfTheSameSerial =
        oggtest::encodeAt(oggtest::makeToneAt(3 * 22050, 22050, 1), 22050, 1, 31);
    // Its header's bytes where Vorbis states the rate are text, and it ends at its frame 16,000.
    const std::vector<unsigned char> speex =
        oggtest::streamOfPackets({std::string("Speex   1.2.1-rc1") + std::string(63, '\0'), std::string(40, 'x')}, 16000);
    const auto joined = [](std::vector<unsigned char> first, const std::vector<unsigned char>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    // Beside the music in one file: its start page with the music's, its last page among the music's.
    const std::size_t speexLast = oggtest::pagesOf(speex)[1].at;
    const std::size_t stereoAudio = oggtest::pagesOf(stereo)[oggtest::firstAudioPage(oggtest::pagesOf(stereo))].at;
    std::vector<unsigned char> beside(speex.begin(), speex.begin() + std::ptrdiff_t(speexLast));
    beside.insert(beside.end(), stereo.begin(), stereo.begin() + std::ptrdiff_t(stereoAudio));
    beside.insert(beside.end(), speex.begin() + std::ptrdiff_t(speexLast), speex.end());
    beside.insert(beside.end(), stereo.begin() + std::ptrdiff_t(stereoAudio), stereo.end());
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int decoderParts;
        Stated stated;
    } cases[] = {
        {"one stream", stereo, 1, {{44100, 88200, 0}}},
        {"two joined", joined(stereo, mono), 2, {{44100, 88200, 0}, {22050, 66150, 1}}},
        // Its bytes are passed over as no page: the second stream still starts where it lies.
        {"two joined, a page of the first damaged", joined(oggtest::withFirstAudioPageDamaged(stereo), mono), 2,
         {{44100, 88200, 0}, {22050, 66150, 1}}},
        {"two joined of one serial number", joined(stereo, monoOfTheSameSerial), 1,
         {{44100, 88200, 0}, {22050, 66150, 0}}},
        {"two of one serial number, then another", joined(joined(stereo, monoOfTheSameSerial), mono), 2,
         {{44100, 88200, 0}, {22050, 66150, 0}, {22050, 66150, 1}}},
        {"another, then two of one serial number", joined(mono, joined(stereo, monoOfTheSameSerial)), 2,
         {{22050, 66150, 0}, {44100, 88200, 1}, {22050, 66150, 1}}},
        {"another codec's stream beside it", beside, 1, {{44100, 88200, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::OggDecoder decoder;
        ASSERT_TRUE(decoder.open(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(decoder.getPartCount(), c.decoderParts);
        Stated stated;
        for (const platform::OggDecoder::StatedPart& part : decoder.getStatedParts())
            stated.emplace_back(part.rate, part.frames, part.part);
        EXPECT_EQ(stated, c.stated);
    }
    platform::OggDecoder closed;
    EXPECT_TRUE(closed.getStatedParts().empty());
}
