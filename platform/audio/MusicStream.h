#pragma once

#include "platform/audio/OggDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Music as the sound output plays it: an Ogg Vorbis stream in memory, decoded, and when the
// file's rate or channel count is not the output's (44,100 Hz stereo), converted by SDL's
// own audio stream, so that it plays at its own speed. Reads give 16-bit signed
// little-endian stereo frames at 44,100 Hz; positions are frames of that output.
class MusicStream {
public:
    static constexpr int kOutputRate = 44100;
    static constexpr int kOutputChannels = 2;
    static constexpr int kBytesPerFrame = 4;
    // The sample rates a file may have: SDL converts any of them.
    static constexpr long kMinRate = 1000;
    static constexpr long kMaxRate = 384000;
    // lastError() when SDL could not convert (it ran out of memory); the decoder's own
    // errors are negative numbers far from it.
    static constexpr int kConversionFailed = -1000;

    MusicStream();
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Mono or stereo within the rates above.
    static bool canPlay(int channels, long rate);

    // Closes any open stream first. False when the decoder refuses the bytes or their
    // format cannot be played (lastError() is 0 then). The bytes must stay put while open.
    bool open(const unsigned char* bytes, std::size_t size);
    void close();
    bool isOpen() const { return decoder.isOpen(); }
    // True when the file is converted on its way out.
    bool converts() const { return conversion != nullptr; }
    // Of the file (0 when closed).
    int getChannels() const { return decoder.getChannels(); }
    long getRate() const { return decoder.getRate(); }

    // The output frame the next read gives; negative when closed.
    std::int64_t tell() const;
    // Stands at that output frame: false when the file has no such place.
    bool seek(std::int64_t frame);
    // Up to bytes bytes of whole output frames: the count written, 0 at the end of the
    // music, negative for a damaged stream (lastError() says why) or a closed one.
    long read(unsigned char* destination, int bytes);
    // The file's frame the decoder stands at (where a damage was found); negative when closed.
    std::int64_t fileFrame() const { return decoder.tell(); }

    int lastError() const { return error; }
    static const char* describe(int error);

private:
    long readConverted(unsigned char* destination, int bytes);
    // Decodes the next second of the file into the conversion; at the end of the file (or
    // where it cannot be decoded) ends its input.
    bool convertMore();
    std::int64_t outputFrameOf(std::int64_t fileFrame) const;

    struct Conversion;
    OggDecoder decoder;
    std::unique_ptr<Conversion> conversion;
    // Decoded samples on their way into the conversion: a second of the file at a time.
    std::vector<unsigned char> pending;
    // The file's frame the decoder gives next (counted, so a damage does not move it).
    std::int64_t inputFrame = 0;
    // Once the input has ended: the output frame where the music ends, and the decoder's
    // error that ended it (0 at the end of the file).
    bool inputEnded = false;
    std::int64_t endFrame = 0;
    int endError = 0;
    std::int64_t position = 0;
    int error = 0;
};

} // namespace platform
