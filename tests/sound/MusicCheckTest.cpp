#include "app/MusicCheck.h"
#include "tests/support/OggTestMusic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct OggPage {
    std::size_t at;
    std::int64_t granule;
};

// The pages of a stream and the frame each ends at.
std::vector<OggPage> pagesOf(const std::vector<unsigned char>& ogg)
{
    std::vector<OggPage> pages;
    for (std::size_t i = 0; i + 14 <= ogg.size(); ++i) {
        if (std::memcmp(&ogg[i], "OggS", 4) == 0) {
            std::int64_t granule = 0;
            std::memcpy(&granule, &ogg[i + 6], 8);
            pages.push_back({i, granule});
        }
    }
    return pages;
}

std::size_t firstAudioPage(const std::vector<OggPage>& pages)
{
    for (std::size_t k = 0; k < pages.size(); ++k)
        if (pages[k].granule > 0)
            return k;
    return pages.size();
}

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

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* cause;
        double seconds;
        std::string damage;
    } cases[] = {
        {"empty", {}, "is empty", 0.0, ""},
        {"a WAV file", wav, "is a WAV sound, not Ogg Vorbis", 0.0, ""},
        {"an MP3 file with a tag", mp3, "is an MP3 sound, not Ogg Vorbis", 0.0, ""},
        {"an MP3 file's frames", frames, "is an MP3 sound, not Ogg Vorbis", 0.0, ""},
        {"text", bytesOf("These are the words of the song.\n"), "is text, not Ogg Vorbis", 0.0, ""},
        {"other bytes", binary, "cannot be read as Ogg Vorbis: not Ogg Vorbis data (OV_ENOTVORBIS)", 0.0, ""},
        {"six channels", six, "has 6 channels; the program plays mono or stereo music", 0.0, ""},
        {"cut inside its first audio page", cutInFirstAudio, "holds no audio: it ends after its headers", 0.0, ""},
        {"22,050 Hz mono", three, "", 3.0, ""},
        {"48,000 Hz stereo", oggtest::encodeAt(oggtest::makeToneAt(3 * 48000, 48000, 2), 48000, 2), "", 3.0, ""},
        {"a gap after its second audio page", holed, "", holeAt, holeText},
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
    }
}
