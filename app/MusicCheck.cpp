/*
 * Checks a music buffer by decoding all of it as the sound system would. MusicCheck::of first
 * rejects empty input and data the Ogg decoder refuses, naming the file kind when it is
 * recognised. It then rejects any part with a channel count or rate the program cannot play.
 * Otherwise it records the stated length, any lost start, and the length played at the output
 * rate. It also records where decoding failed or where the stream was cut short.
 */
#include "app/MusicCheck.h"

#include "core/FileKind.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/OggDecoder.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// What a file the decoder refuses is, by its first bytes: the files users mistake for Ogg
// Vorbis music (a WAV, an MP3, text). Empty where the decoder's own words say more.
String kindOf(const unsigned char* bytes, std::size_t size)
{
    // Only the first 4096 bytes are examined, and an empty kind is reported as text.
    const int head = size < 4096 ? int(size) : 4096;
    const String kind = FileKind::of(reinterpret_cast<const char*>(bytes), head);
    if (kind.isEmpty())
        return "text";
    // Plain binary data and an Ogg sound add nothing useful, so the decoder's own error text is
    // used instead.
    if (kind == FileKind::kBinaryData || kind == FileKind::kOggSound)
        return String();
    return kind;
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
        const String kind = kindOf(bytes, size);
        if (!kind.isEmpty())
            check.cause = String("is ") + kind + ", not Ogg Vorbis";
        else
            check.cause = String("cannot be read as Ogg Vorbis: ") + platform::OggDecoder::describe(decoder.lastError());
        return check;
    }
    // Every part must be playable; of several, the one that is not is named with where it starts.
    const int parts = decoder.getPartCount();
    const int unplayable = platform::MusicStream::unplayablePart(decoder);
    if (unplayable >= 0) {
        const int channels = decoder.getChannels(unplayable);
        const std::int64_t from = platform::MusicStream::statedFramesBefore(decoder, unplayable);
        // With several parts the cause names the part counting from 1, plus its start time;
        // unplayable index 1 of 2 reads "part 2 of 2 (from ...)".
        const String which = parts > 1 ? String("part ") + (unplayable + 1) + " of " + parts + " (from " +
                                             secondsText(double(from) / platform::MusicStream::kOutputRate) + ") "
                                       : String();
        if (channels != 1 && channels != 2)
            check.cause = which + "has " + channels + " channels; the program plays mono or stereo music";
        else
            check.cause = which + "is at " + String(int(decoder.getRate(unplayable))) +
                          " Hz; the program plays music at " + String(int(platform::MusicStream::kMinRate)) + " to " +
                          String(int(platform::MusicStream::kMaxRate)) + " Hz";
        return check;
    }
    const std::int64_t stated = platform::MusicStream::statedFrames(decoder);
    if (stated >= 0)
        check.statedSeconds = double(stated) / platform::MusicStream::kOutputRate;
    const std::int64_t lost = decoder.getLostStart();
    if (lost > 0) {
        // Lost frames are converted at part 0's own rate, since the loss lies at the file's start.
        check.lostSeconds = double(lost) / double(decoder.getRate(0));
        check.lostStart = String("lacks its first ") + secondsText(check.lostSeconds) + " (its first audio page is damaged)";
    }

    // As the sound system reads it: each part at its own rate, and the first error ends the
    // music there.
    std::vector<unsigned char> chunk(65536);
    std::vector<std::int64_t> frames(static_cast<std::size_t>(parts), 0);
    long got = 0;
    int part = 0;
    while ((got = decoder.read(chunk.data(), static_cast<int>(chunk.size()), &part)) > 0) {
        // read gives bytes, and dividing by 2 times the channels gives frames of 16-bit samples;
        // 4096 stereo bytes are 1024 frames.
        if (part >= 0 && part < parts)
            frames[static_cast<std::size_t>(part)] += got / (2 * decoder.getChannels(part));
    }
    std::int64_t output = 0;
    // Starting at minus the lost frames means decoded counts only what follows the lost start;
    // zero or less means no readable audio.
    std::int64_t decoded = -lost;
    for (int p = 0; p < parts; ++p) {
        // Each part is converted to the output rate separately, so parts at different rates add up
        // in output time.
        output += platform::MusicStream::outputFramesOf(frames[static_cast<std::size_t>(p)], decoder.getRate(p));
        decoded += frames[static_cast<std::size_t>(p)];
    }
    check.seconds = double(output) / platform::MusicStream::kOutputRate;
    // got below zero means the loop stopped on a decoder error rather than at the stream's end.
    const String why = got < 0 ? String(platform::OggDecoder::describe(decoder.lastError())) : String();
    // No audio at all makes the file unplayable. A read error or a missing end mark is only
    // damage, so the file stays playable up to check.seconds.
    if (decoded <= 0)
        check.cause = got < 0 ? String("holds no audio the decoder can read (") + why + ")"
                              : String("holds no audio: it ends after its headers");
    else if (got < 0)
        check.damage = String("cannot be decoded past ") + secondsText(check.seconds) + " (" + why + ")" +
                       (decoder.repeatsASerialNumber() ? "; a second stream in it has the serial number of the first, "
                                                         "as two files of one encoder joined have"
                                                       : "");
    else if (!decoder.endsWithItsMark())
        check.damage = String("is cut short at ") + secondsText(check.seconds) +
                       " (its last page lacks the end-of-stream mark)";
    return check;
}
