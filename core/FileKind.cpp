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
};

const Signature kSignatures[] = {
    {"\xFF\xD8\xFF", 3, false, "a JPEG picture"},
    {"\x89PNG\r\n\x1A\n", 8, false, "a PNG picture"},
    {"GIF87a", 6, true, "a GIF picture"},
    {"GIF89a", 6, true, "a GIF picture"},
    {"BM", 2, true, "a BMP picture"},
    {"OggS", 4, true, "an Ogg sound"},
    {"RIFF", 4, true, "a RIFF file (a WAV sound, an AVI film)"},
    {"ID3", 3, true, "an MP3 sound"},
    {"PK\x03\x04", 4, false, "a zip archive"},
    {"%PDF", 4, true, "a PDF document"},
    {"\x1F\x8B", 2, false, "gzip-compressed data"},
    // The file layer's packed files (a scene cache, a recording) start with a zlib header.
    {"\x78\x9C", 2, false, "zlib-packed data (as a scene cache .qvn is)"},
    {"\x78\xDA", 2, false, "zlib-packed data (as a scene cache .qvn is)"},
    {"\x78\x01", 2, false, "zlib-packed data (as a scene cache .qvn is)"},
};

} // namespace

String FileKind::of(const char* bytes, int size)
{
    if (!bytes || size <= 0)
        return String();
    const bool binary = looksBinary(bytes, size);
    for (const Signature& s : kSignatures)
        if ((binary || !s.onlyWhenBinary) && startsWith(bytes, size, s.magic, s.length))
            return s.kind;
    if (Parser::encodingProblem(bytes, size) == "is in UTF-16")
        return "UTF-16 text";
    if (binary)
        return "binary data";
    return String();
}
