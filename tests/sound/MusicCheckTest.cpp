#include "app/MusicCheck.h"
#include "platform/audio/MusicStream.h"
#include "tests/support/OggTestMusic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using oggtest::OggPage;
using oggtest::firstAudioPage;
using oggtest::pagesOf;

std::vector<unsigned char> bytesOf(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

} // namespace

// Every kind of file a user names as music: what it is said to be, and how long it plays.
TEST(MusicCheckTest, WhatAFileHoldsIsNamedWithItsCause)
{
    const std::vector<unsigned char> three = oggtest::encodeAt(oggtest::makeToneAt(3 * 22050, 22050, 1), 22050, 1);
    const std::vector<OggPage> pages = pagesOf(three);
    const std::size_t audio = firstAudioPage(pages);
    ASSERT_LT(audio, pages.size());
    const std::size_t audioEnd = audio + 1 < pages.size() ? pages[audio + 1].at : three.size();
    // The first audio page cut in its middle: the headers and nothing to play.
    const std::vector<unsigned char> cutInFirstAudio(three.begin(), three.begin() + (pages[audio].at + audioEnd) / 2);
    // The third audio page of the test music left out: a gap after the second.
    const std::vector<unsigned char>& song = oggtest::music(5 * 44100);
    const std::vector<OggPage> songPages = pagesOf(song);
    const std::size_t songAudio = firstAudioPage(songPages);
    ASSERT_LT(songAudio + 3, songPages.size());
    std::vector<unsigned char> holed(song.begin(), song.begin() + songPages[songAudio + 2].at);
    holed.insert(holed.end(), song.begin() + songPages[songAudio + 3].at, song.end());
    const double holeAt = double(songPages[songAudio + 1].granule) / 44100.0;
    // Cut inside its third audio page (an interrupted copy): it plays to the end of the second.
    const std::vector<unsigned char> cutShort(song.begin(), song.begin() + songPages[songAudio + 2].at + 100);
    const double cutAt = double(songPages[songAudio + 1].granule) / 44100.0;
    char cutText[96];
    std::snprintf(cutText, sizeof cutText, "is cut short at %.2f s (its last page lacks the end-of-stream mark)", cutAt);
    char holeText[96];
    std::snprintf(holeText, sizeof holeText, "cannot be decoded past %.2f s (a gap in the data (OV_HOLE))", holeAt);

    std::vector<unsigned char> wav = bytesOf(std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16));
    wav.resize(2000, 0);
    std::vector<unsigned char> mp3 = bytesOf("ID3\x04");
    mp3.resize(2000, 0x55);
    std::vector<unsigned char> frames = {0xFF, 0xFB, 0x90, 0x64};
    frames.resize(2000, 0);
    std::vector<unsigned char> binary(2000);
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<unsigned char>(i * 7919 >> 3);
    const std::vector<unsigned char> six = oggtest::encodeAt(std::vector<std::int16_t>(6 * 4410), 44100, 6);
    // Two files joined, each its own stream: 2 s at 44,100 Hz stereo and 2 s at 22,050 Hz mono.
    const std::vector<unsigned char> stereo = oggtest::encodeAt(oggtest::makeToneAt(2 * 44100, 44100, 2), 44100, 2, 11);
    const std::vector<unsigned char> mono = oggtest::encodeAt(oggtest::makeToneAt(2 * 22050, 22050, 1), 22050, 1, 12);
    std::vector<unsigned char> stereoThenMono = stereo;
    stereoThenMono.insert(stereoThenMono.end(), mono.begin(), mono.end());
    std::vector<unsigned char> monoThenStereo = mono;
    monoThenStereo.insert(monoThenStereo.end(), stereo.begin(), stereo.end());
    // Two files of one encoder joined: the second stream has the first one's serial number.
    std::vector<unsigned char> oneSerial = stereo;
    const std::vector<unsigned char> monoOfTheSameSerial =
        oggtest::encodeAt(oggtest::makeToneAt(2 * 22050, 22050, 1), 22050, 1, 11);
    oneSerial.insert(oneSerial.end(), monoOfTheSameSerial.begin(), monoOfTheSameSerial.end());
    std::vector<unsigned char> stereoThenSix = stereo;
    const std::vector<unsigned char> sixAfter = oggtest::encodeAt(std::vector<std::int16_t>(6 * 4410), 44100, 6, 13);
    stereoThenSix.insert(stereoThenSix.end(), sixAfter.begin(), sixAfter.end());
    // The same with a page of the first stream failing its checksum: its bytes read as no page.
    std::vector<unsigned char> damagedThenSix = oggtest::withFirstAudioPageDamaged(stereo);
    damagedThenSix.insert(damagedThenSix.end(), sixAfter.begin(), sixAfter.end());
    // Joined, 2 s at 44,100 Hz stereo and 3 s at 48,000 Hz stereo, the second damaged: a gap
    // after its first audio page, or its first audio page lost (the decoder counts that part
    // from the next page, and it ends the music where the part begins).
    const std::vector<unsigned char> longer = oggtest::encodeAt(oggtest::makeToneAt(3 * 48000, 48000, 2), 48000, 2, 15);
    const std::vector<OggPage> longerPages = pagesOf(longer);
    const std::int64_t longerGapAt = longerPages[firstAudioPage(longerPages)].granule;
    const auto stereoThen = [&stereo](const std::vector<unsigned char>& second) {
        std::vector<unsigned char> joined = stereo;
        joined.insert(joined.end(), second.begin(), second.end());
        return joined;
    };
    // The first part's 88,200 output frames, then the second's frames before its gap at 44,100 Hz.
    const double secondGapAt = double(88200 + longerGapAt * 44100 / 48000) / 44100.0;
    char secondGapText[96];
    std::snprintf(secondGapText, sizeof secondGapText, "cannot be decoded past %.2f s (a gap in the data (OV_HOLE))",
                  secondGapAt);
    // Two files of one encoder joined, the second the longer: the decoder takes them for one
    // stream at the first one's rate.
    std::vector<unsigned char> oneSerialLonger = stereo;
    const std::vector<unsigned char> longerOfTheSameSerial =
        oggtest::encodeAt(oggtest::makeToneAt(3 * 22050, 22050, 1), 22050, 1, 11);
    oneSerialLonger.insert(oneSerialLonger.end(), longerOfTheSameSerial.begin(), longerOfTheSameSerial.end());
    // Those two, then a stream of six channels: it begins where both have played, at 5 s.
    std::vector<unsigned char> oneSerialThenSix = oneSerialLonger;
    oneSerialThenSix.insert(oneSerialThenSix.end(), sixAfter.begin(), sixAfter.end());
    std::vector<unsigned char> sixThenStereo = oggtest::encodeAt(std::vector<std::int16_t>(6 * 4410), 44100, 6, 14);
    sixThenStereo.insert(sixThenStereo.end(), stereo.begin(), stereo.end());
    // A second part whose header states a rate the program does not play.
    const auto stereoThenMonoAt = [&stereo, &mono](std::uint32_t rate) {
        std::vector<unsigned char> joined = stereo;
        const std::vector<unsigned char> second = oggtest::withStatedRate(mono, rate);
        joined.insert(joined.end(), second.begin(), second.end());
        return joined;
    };
    // Its first audio page fails its checksum: the decoder begins with the next one.
    const std::vector<unsigned char> damagedStart = oggtest::withFirstAudioPageDamaged(song);
    const double firstPageEnds = double(songPages[songAudio].granule) / 44100.0;
    // Streams of other codecs in an Ogg file: an Opus sound, and one libvorbisfile does not know.
    const std::vector<unsigned char> opus = oggtest::streamOfPackets(
        {std::string("OpusHead\x01\x02\x38\x01\x80\xbb\0\0\0\0\0", 19), std::string("OpusTags\0\0\0\0\0\0\0\0", 16)});
    const std::vector<unsigned char> speex = oggtest::streamOfPackets({std::string("Speex   1.2") + std::string(69, '\0')});

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* cause;
        double seconds;
        std::string damage;
        // The length its pages state, where it is more than it plays (0: what it plays).
        double stated = 0.0;
        // How much of its start is lost: at least this (the damaged page's frames), below a
        // long block (2,048 frames) more.
        double lostAtLeast = 0.0;
    } cases[] = {
        {"empty", {}, "is empty", 0.0, ""},
        {"a WAV file", wav, "is a WAV sound, not Ogg Vorbis", 0.0, ""},
        {"an MP3 file with a tag", mp3, "is an MP3 sound, not Ogg Vorbis", 0.0, ""},
        {"an MP3 file's frames", frames, "is an MP3 sound, not Ogg Vorbis", 0.0, ""},
        {"text", bytesOf("These are the words of the song.\n"), "is text, not Ogg Vorbis", 0.0, ""},
        {"other bytes", binary, "cannot be read as Ogg Vorbis: not Ogg Vorbis data (OV_ENOTVORBIS)", 0.0, ""},
        {"six channels", six, "has 6 channels; the program plays mono or stereo music", 0.0, ""},
        {"a rate below 1,000 Hz", oggtest::withStatedRate(song, 999), "is at 999 Hz; the program plays music at 1000 to 384000 Hz",
         0.0, ""},
        {"a rate above 384,000 Hz", oggtest::withStatedRate(song, 384001),
         "is at 384001 Hz; the program plays music at 1000 to 384000 Hz", 0.0, ""},
        {"an Ogg Opus sound", opus, "is an Ogg Opus sound, not Ogg Vorbis", 0.0, ""},
        {"an Ogg stream of another codec", speex, "cannot be read as Ogg Vorbis: not Ogg Vorbis data (OV_ENOTVORBIS)", 0.0, ""},
        {"a second part of six channels", stereoThenSix,
         "part 2 of 2 (from 2.00 s) has 6 channels; the program plays mono or stereo music", 0.0, ""},
        {"a second part of six channels, a page of the first damaged", damagedThenSix,
         "part 2 of 2 (from 2.00 s) has 6 channels; the program plays mono or stereo music", 0.0, ""},
        {"two parts of one serial number, then six channels", oneSerialThenSix,
         "part 2 of 2 (from 5.00 s) has 6 channels; the program plays mono or stereo music", 0.0, ""},
        {"a first part of six channels", sixThenStereo,
         "part 1 of 2 (from 0.00 s) has 6 channels; the program plays mono or stereo music", 0.0, ""},
        {"a second part at 999 Hz", stereoThenMonoAt(999),
         "part 2 of 2 (from 2.00 s) is at 999 Hz; the program plays music at 1000 to 384000 Hz", 0.0, ""},
        {"a second part at 384,001 Hz", stereoThenMonoAt(384001),
         "part 2 of 2 (from 2.00 s) is at 384001 Hz; the program plays music at 1000 to 384000 Hz", 0.0, ""},
        {"two parts, stereo then mono", stereoThenMono, "", 4.0, ""},
        {"two parts, mono then stereo", monoThenStereo, "", 4.0, ""},
        {"two parts of one serial number", oneSerial, "", 2.0,
         "cannot be decoded past 2.00 s (a gap in the data (OV_HOLE)); a second stream in it has the serial number of "
         "the first, as two files of one encoder joined have",
         4.0},
        {"two parts of one serial number, the second longer", oneSerialLonger, "", 2.0,
         "cannot be decoded past 2.00 s (a gap in the data (OV_HOLE)); a second stream in it has the serial number of "
         "the first, as two files of one encoder joined have",
         5.0},
        {"two parts, a gap in the second", stereoThen(oggtest::withoutAudioPage(longer, 1)), "", secondGapAt, secondGapText,
         5.0},
        {"two parts, the second's first audio page lost", stereoThen(oggtest::withoutAudioPage(longer, 0)), "", 2.0,
         "cannot be decoded past 2.00 s (a gap in the data (OV_HOLE))", 5.0},
        {"1.7 s at 22,050 Hz mono", oggtest::encodeAt(oggtest::makeToneAt(37485, 22050, 1), 22050, 1), "", 1.7, ""},
        {"its first audio page damaged", damagedStart, "", 5.0, "", 0.0, firstPageEnds},
        {"cut inside its first audio page", cutInFirstAudio, "holds no audio: it ends after its headers", 0.0, ""},
        {"22,050 Hz mono", three, "", 3.0, ""},
        {"48,000 Hz stereo", oggtest::encodeAt(oggtest::makeToneAt(3 * 48000, 48000, 2), 48000, 2), "", 3.0, ""},
        {"a gap after its second audio page", holed, "", holeAt, holeText, 5.0},
        {"cut inside its third audio page", cutShort, "", cutAt, cutText},
        {"whole", song, "", 5.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MusicCheck check = MusicCheck::of(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(check.found);
        EXPECT_EQ(std::string(check.cause.getCString()), c.cause);
        EXPECT_EQ(check.playable(), std::string(c.cause).empty());
        EXPECT_DOUBLE_EQ(check.seconds, c.seconds);
        EXPECT_EQ(std::string(check.damage.getCString()), c.damage);
        if (check.playable()) {
            EXPECT_DOUBLE_EQ(check.statedSeconds, c.stated > 0.0 ? c.stated : c.seconds) << "the length its pages state";
        }
        if (c.lostAtLeast > 0.0) {
            EXPECT_GE(check.lostSeconds, c.lostAtLeast);
            EXPECT_LT(check.lostSeconds, c.lostAtLeast + 2048.0 / 44100.0);
            char lost[96];
            std::snprintf(lost, sizeof lost, "lacks its first %.2f s (its first audio page is damaged)", check.lostSeconds);
            EXPECT_EQ(std::string(check.lostStart.getCString()), lost);
        } else {
            EXPECT_EQ(check.lostSeconds, 0.0);
            EXPECT_TRUE(check.lostStart.isEmpty());
        }
    }
}

// Music that holds no audio the decoder can read cannot be played, whether its pages are whole
// or its first audio page is damaged: the silence that keeps a lost start in time is no audio.
TEST(MusicCheckTest, MusicWithoutDecodableAudioCannotBePlayed)
{
    const std::vector<unsigned char>& song = oggtest::music(5 * 44100);
    const char* const noAudio = "holds no audio: it ends after its headers";
    const char* const gapFirst = "holds no audio the decoder can read (a gap in the data (OV_HOLE))";
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* cause;
        bool startLost;
    } cases[] = {
        {"encoded from no samples", oggtest::encodeAt({}, 44100, 2), noAudio, false},
        {"no audio packet in it", oggtest::withNoAudioOnPages(song, 0), noAudio, false},
        {"its first audio page damaged, no audio packet after it",
         oggtest::withFirstAudioPageDamaged(oggtest::withNoAudioOnPages(song, 1)), noAudio, true},
        {"no audio packet before a gap", oggtest::withoutAudioPage(oggtest::withNoAudioOnPages(song, 0, 1), 1), gapFirst,
         false},
        {"its first audio page damaged, no audio packet before a gap",
         oggtest::withoutAudioPage(oggtest::withFirstAudioPageDamaged(oggtest::withNoAudioOnPages(song, 1, 2)), 2),
         gapFirst, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MusicCheck check = MusicCheck::of(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(std::string(check.cause.getCString()), c.cause);
        EXPECT_FALSE(check.playable());
        EXPECT_EQ(check.lostSeconds > 0.0, c.startLost) << check.lostSeconds;
    }
}

// A page may state any granule position: a length past a year counts as a year, a stream's
// (at a rate where the frames would overflow on their way to the output's) and the sum's.
TEST(MusicCheckTest, AStatedLengthCountsForAYearAtMost)
{
    const std::vector<unsigned char> stereo = oggtest::encodeAt(oggtest::makeToneAt(44100, 44100, 2), 44100, 2, 61);
    const std::vector<unsigned char> mono = oggtest::encodeAt(oggtest::makeToneAt(22050, 22050, 1), 22050, 1, 62);
    const std::int64_t pastAYear = INT64_MAX;
    std::vector<unsigned char> both = oggtest::withLastGranule(stereo, platform::MusicStream::kLongestStatedSeconds * 44100);
    const std::vector<unsigned char> monoOfAYear =
        oggtest::withLastGranule(mono, platform::MusicStream::kLongestStatedSeconds * 22050);
    both.insert(both.end(), monoOfAYear.begin(), monoOfAYear.end());
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"22,050 Hz mono stating the most a granule position holds", oggtest::withLastGranule(mono, pastAYear)},
        {"two parts stating a year each", both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MusicCheck check = MusicCheck::of(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(check.playable());
        EXPECT_DOUBLE_EQ(check.statedSeconds, double(platform::MusicStream::kLongestStatedSeconds));
    }
}
