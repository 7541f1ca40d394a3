#include "core/FileKind.h"

#include "core/Parser.h"

#include <cstring>

namespace {

bool startsWith(const char* bytes, int size, const char* magic, int length)
{
    return size >= length && std::memcmp(bytes, magic, std::size_t(length)) == 0;
}

// Zero bytes or control characters other than blanks among the first bytes: no text editor
// writes those.
bool looksBinary(const char* bytes, int size)
{
    const int head = size < 512 ? size : 512;
    for (int i = 0; i < head; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A)
            return true;
    }
    return false;
}

// Signatures that text cannot start with by chance (each holds a byte no text has, or is
// checked only for bytes that are not text anyway).
struct Signature {
    const char* magic;
    int length;
    bool onlyWhenBinary;
    const char* kind;
    // A second mark further in, where the first names only the container (RIFF, Ogg).
    const char* inner = nullptr;
    int innerAt = 0;
};

const Signature kSignatures[] = {
    {"\xFF\xD8\xFF", 3, false, "a JPEG picture"},
    {"\x89PNG\r\n\x1A\n", 8, false, "a PNG picture"},
    {"GIF87a", 6, true, "a GIF picture"},
    {"GIF89a", 6, true, "a GIF picture"},
    {"BM", 2, true, "a BMP picture"},
    {"OggS", 4, true, "an Ogg Opus sound", "OpusHead", 28},
    {"OggS", 4, true, FileKind::kOggSound},
    {"RIFF", 4, true, "a WAV sound", "WAVE", 8},
    {"RIFF", 4, true, "a RIFF file (a WAV sound, an AVI film)"},
    {"ID3", 3, true, "an MP3 sound"},
    {"fLaC", 4, true, "a FLAC sound"},
    {"PK\x03\x04", 4, false, "a zip archive"},
    {"%PDF", 4, true, "a PDF document"},
    {"\x1F\x8B", 2, false, "gzip-compressed data"},
    // The file layer's packed files (a scene cache, a recording) start with a zlib header.
    {"\x78\x9C", 2, false, "zlib-packed data (as a scene cache .qvn is)"},
    {"\x78\xDA", 2, false, "zlib-packed data (as a scene cache .qvn is)"},
    {"\x78\x01", 2, false, "zlib-packed data (as a scene cache .qvn is)"},
};

bool matches(const Signature& s, const char* bytes, int size)
{
    return startsWith(bytes, size, s.magic, s.length) &&
           (!s.inner || (size >= s.innerAt && startsWith(bytes + s.innerAt, size - s.innerAt, s.inner,
                                                          int(std::strlen(s.inner)))));
}

// An MPEG audio frame's sync word with a layer (ADTS, AAC's, has none): an MP3 without a tag.
// FF FE is UTF-16's byte-order mark, which text editors write far more often.
bool isMpegAudioFrame(const char* bytes, int size)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return size >= 2 && b[0] == 0xFF && b[1] != 0xFE && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0;
}

} // namespace

String FileKind::of(const char* bytes, int size)
{
    if (!bytes || size <= 0)
        return String();
    const bool binary = looksBinary(bytes, size);
    for (const Signature& s : kSignatures)
        if ((binary || !s.onlyWhenBinary) && matches(s, bytes, size))
            return s.kind;
    if (binary && isMpegAudioFrame(bytes, size))
        return "an MP3 sound";
    if (Parser::encodingProblem(bytes, size) == "is in UTF-16")
        return "UTF-16 text";
    if (binary)
        return kBinaryData;
    return String();
}
