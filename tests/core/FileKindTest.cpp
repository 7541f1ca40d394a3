#include "core/FileKind.h"

#include <gtest/gtest.h>

#include <string>

// What a file's first bytes say it is: containers are named by what they hold where a second
// mark tells (a WAV in RIFF, Opus in Ogg), and UTF-16's byte-order mark is text, not a sound.
TEST(FileKind, NamesAFileByItsFirstBytes)
{
    struct Case {
        std::string bytes;
        const char* kind;
    };
    const std::string pad(64, '\0');
    std::string adts;
    for (int frame = 0; frame < 8; ++frame)
        adts += std::string("\xFF\xF1\x50\x80\x02\x1F\xFC\x21\x00\x49\x90\x02\x19\x00\x23\x80", 16);
    const Case cases[] = {
        {std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + pad, "a WAV sound"},
        {std::string("RIFF\x24\0\0\0AVI LIST", 16) + pad, "a RIFF file (a WAV sound, an AVI film)"},
        {std::string("OggS\0\x02", 6) + std::string(22, '\0') + "OpusHead" + pad, "an Ogg Opus sound"},
        {std::string("OggS\0\x02", 6) + std::string(22, '\0') + "\x01vorbis" + pad, FileKind::kOggSound},
        {std::string("fLaC\0\0\0\x22", 8) + pad, "a FLAC sound"},
        {std::string("ID3\x03\0", 5) + pad, "an MP3 sound"},
        {std::string("\xFF\xFB\x90\x64", 4) + pad, "an MP3 sound"},
        // AAC in ADTS frames (silent ones here) has the same sync word but no layer: not an MP3.
        {adts, FileKind::kBinaryData},
        {std::string("\xFF\xFE#\0V\0R\0M\0L\0", 12), "UTF-16 text"},
        {std::string("\xFF\xD8\xFF\xE0", 4) + pad, "a JPEG picture"},
        {std::string(64, '\x01'), FileKind::kBinaryData},
        {"#VRML V2.0 utf8\nTransform {}\n", ""},
        {"RIFF is a word a text may start with\n", ""},
        {"ID3 tags go in front of the song\n", ""},
        // A form feed is a blank some editors leave between parts of a file.
        {"#VRML V2.0 utf8\n\f\nTransform {}\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 8));
        EXPECT_EQ(std::string(FileKind::of(c.bytes.data(), int(c.bytes.size())).getCString()), c.kind);
    }
}
