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
//
// A file of several parts (logical streams one after another) plays each at its own rate and
// channel count: the conversion follows each change of format, and each part lasts its own
// length in output frames, so the music lasts the sum of its parts.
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
    // The first part of an open stream that cannot be played; -1 when every part can.
    static int unplayablePart(const OggDecoder& decoder);
    // The output frames that frames of a file at rate play for (whole frames, rounded down).
    static std::int64_t outputFramesOf(std::int64_t frames, long rate);
    // Output frames the streams of an open file that play before the decoder's part `end`
    // last as their pages state it, each at its own rate (OggDecoder::getStatedParts: two
    // streams of one serial number in one part both count); all of them with statedFrames.
    // A year at most (a stream and the sum); negative when closed.
    static constexpr std::int64_t kLongestStatedSeconds = 366LL * 24 * 60 * 60;
    static std::int64_t statedFramesBefore(const OggDecoder& decoder, int end);
    static std::int64_t statedFrames(const OggDecoder& decoder);

    // Closes any open stream first. False when the decoder refuses the bytes or the format
    // of one of its parts cannot be played (lastError() is 0 then). The bytes must stay put
    // while open.
    bool open(const unsigned char* bytes, std::size_t size);
    void close();
    bool isOpen() const { return decoder.isOpen(); }
    // True when the part being read is converted on its way out.
    bool converts() const { return conversion != nullptr; }
    // Of the part being read (0 when closed).
    int getChannels() const { return decoder.getChannels(part); }
    long getRate() const { return decoder.getRate(part); }
    int getPartCount() const { return decoder.getPartCount(); }
    // Output frames the music lasts as its pages state it (statedFrames): every stream in the
    // file, a lost start included; negative when closed.
    std::int64_t getFrameCount() const;
    // Output frames lost at the music's start (a damaged first audio page), which the first
    // reads give as silence; 0 when it starts whole.
    std::int64_t getLostStart() const;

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
    long readDirect(unsigned char* destination, int bytes);
    long readConverted(unsigned char* destination, int bytes);
    // Decodes the next second of the part into the conversion; at the end of the part (or
    // where it cannot be decoded) ends its input.
    bool convertMore();
    // Up to bytes of the current part's samples: 0 at its end (nextPartWaiting() says whether
    // another part follows), negative where it cannot be decoded.
    long takeInput(unsigned char* destination, int bytes);
    bool nextPartWaiting() const { return heldPart >= 0 && heldPart != part; }
    // Reading goes on in that part, whose first output frame is outputStart, at its own
    // frame `from`; the conversion is made for its format. False when SDL cannot make it.
    bool startPart(int next, std::int64_t outputStart, std::int64_t from);

    struct Conversion;
    OggDecoder decoder;
    // The current part's conversion; none when its format is the output's.
    std::unique_ptr<Conversion> conversion;
    // Decoded samples on their way into the conversion: a second of the file at a time.
    std::vector<unsigned char> pending;
    // Samples the decoder gave of the part after the current one, kept until that one starts.
    std::vector<unsigned char> held;
    std::size_t heldAt = 0;
    int heldPart = -1;
    // The part being read, the output frame it starts at, and its own frame the decoder
    // gives next (counted, so a damage does not move it).
    int part = 0;
    std::int64_t partStart = 0;
    std::int64_t inputFrame = 0;
    // Once the part's input has ended: the output frame where the part ends, and the
    // decoder's error that ended it (0 at the end of the part).
    bool inputEnded = false;
    std::int64_t endFrame = 0;
    int endError = 0;
    std::int64_t position = 0;
    int error = 0;
};

} // namespace platform
