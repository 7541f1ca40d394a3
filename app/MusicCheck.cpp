#include "app/MusicCheck.h"

#include "platform/audio/MusicStream.h"
#include "platform/audio/OggDecoder.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool startsWith(const unsigned char* bytes, std::size_t size, std::size_t at, const char* text)
{
    const std::size_t n = std::strlen(text);
    return size >= at + n && std::memcmp(bytes + at, text, n) == 0;
}

// What a file the decoder refuses is, by its first bytes: the files users mistake for Ogg
// Vorbis music. Null when it is none of them.
const char* kindOf(const unsigned char* bytes, std::size_t size)
{
    if (startsWith(bytes, size, 0, "RIFF") && startsWith(bytes, size, 8, "WAVE"))
        return "a WAV file";
    // An ID3 tag, or an MPEG audio frame's sync word with a layer (ADTS, AAC's, has none).
    if (startsWith(bytes, size, 0, "ID3") || (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x06) != 0))
        return "an MP3 file";
    if (startsWith(bytes, size, 0, "fLaC"))
        return "a FLAC file";
    if (startsWith(bytes, size, 0, "OggS") && startsWith(bytes, size, 28, "OpusHead"))
        return "an Ogg Opus file";
    // Text: no control character but line ends and tabs in its first bytes.
    const std::size_t head = size < 512 ? size : 512;
    for (std::size_t i = 0; i < head; ++i)
        if (bytes[i] < 0x20 && bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != '\t')
            return nullptr;
    return "text";
}

String secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

} // namespace

MusicCheck MusicCheck::of(const unsigned char* bytes, std::size_t size)
{
    MusicCheck check;
    check.found = true;
    if (size == 0) {
        check.cause = "is empty";
        return check;
    }
    platform::OggDecoder decoder;
    if (!decoder.open(bytes, size)) {
        const char* kind = kindOf(bytes, size);
        if (kind)
            check.cause = String("is ") + kind + ", not Ogg Vorbis";
        else
            check.cause = String("cannot be read as Ogg Vorbis: ") + platform::OggDecoder::describe(decoder.lastError());
        return check;
    }
    const int channels = decoder.getChannels();
    const long rate = decoder.getRate();
    if (!platform::MusicStream::canPlay(channels, rate)) {
        if (channels != 1 && channels != 2)
            check.cause = String("has ") + channels + " channels; the program plays mono or stereo music";
        else
            check.cause = String("is at ") + String(int(rate)) + " Hz; the program plays music at " +
                          String(int(platform::MusicStream::kMinRate)) + " to " +
                          String(int(platform::MusicStream::kMaxRate)) + " Hz";
        return check;
    }
    const std::int64_t stated = decoder.getFrameCount();
    if (stated >= 0)
        check.statedSeconds = double(stated) / double(rate);

    // As the sound system reads it: the first error ends the music there.
    std::vector<unsigned char> chunk(65536);
    std::int64_t frames = 0;
    long got = 0;
    while ((got = decoder.read(chunk.data(), static_cast<int>(chunk.size()))) > 0)
        frames += got / (2 * channels);
    check.seconds = double(frames) / double(rate);
    const String why = got < 0 ? String(platform::OggDecoder::describe(decoder.lastError())) : String();
    if (frames == 0)
        check.cause = got < 0 ? String("holds no audio the decoder can read (") + why + ")"
                              : String("holds no audio: it ends after its headers");
    else if (got < 0)
        check.damage = String("cannot be decoded past ") + secondsText(check.seconds) + " (" + why + ")";
    else if (!decoder.endsWithItsMark())
        check.damage = String("is cut short at ") + secondsText(check.seconds) +
                       " (its last page lacks the end-of-stream mark)";
    return check;
}
