#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Decodes an Ogg Vorbis stream that sits whole in memory into 16-bit signed little-endian
// interleaved samples. The bytes are not copied: they must stay put while the decoder is open.
// Keeps the codec's types to itself so its users never include them.
//
// A file may hold several parts (logical streams one after another, as joining two files
// makes), each with its own rate and channel count; frames are counted through all of them,
// each part's in its own rate. Music whose first audio page was lost (libvorbisfile passes
// over it without a word and starts with what follows) is given silence in its place, so that
// every frame read stands at its own place in the music.
class OggDecoder {
public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Closes any open stream first. False when the bytes are no stream it can decode.
    bool open(const unsigned char* bytes, std::size_t size);
    void close();
    bool isOpen() const { return opened; }

    // The parts of the open stream (0 when closed).
    int getPartCount() const;
    // Of a part, by default the one the last read came from (0 when closed or no such part).
    int getChannels(int part = -1) const;
    long getRate(int part = -1) const;
    // Sample frames in the whole stream, or in one part (at its own rate), the lost start
    // included; negative when closed or unknown.
    std::int64_t getFrameCount(int part = -1) const;
    // The streams of the file as their pages state them, in order: each stream's rate (its
    // identification header's) and its length in its own frames (its last page's granule
    // position, so a lost start counts), and the decoder's part it plays in. A start page
    // begins a stream: two joined streams of one serial number, which the decoder takes for
    // one part, are two here, both in that part. Empty when closed.
    struct StatedPart {
        long rate = 0;
        std::int64_t frames = 0;
        int part = 0;
    };
    std::vector<StatedPart> getStatedParts() const;
    // Frames at the music's start that the file lost (a damaged first audio page): the first
    // reads give that much silence. 0 when whole or closed.
    std::int64_t getLostStart() const { return opened ? lostStart : 0; }
    // Sample frame the next read starts at, counted through the parts; negative when closed.
    std::int64_t tell() const;
    // True when the stream has that frame and now stands at it.
    bool seek(std::int64_t frame);
    // Up to bytes bytes of whole frames of one part into destination: the count written, 0 at
    // the end of the stream, negative for a damaged stream or a closed decoder. part, when
    // given, is set to the part they belong to.
    long read(unsigned char* destination, int bytes, int* part = nullptr);

    // True when the open stream's last whole page carries the end-of-stream mark: a file cut
    // short (an interrupted copy) ends without it, on the last page it still holds whole.
    bool endsWithItsMark() const;
    // True when a stream in the file starts with the serial number of one that started before
    // it: two files of one encoder joined, which the decoder cannot tell apart (it finds a gap
    // where the second begins).
    bool repeatsASerialNumber() const;

    // Why the last open or read failed (0 when it did not), and that reason in words.
    int lastError() const { return error; }
    static const char* describe(int error);

private:
    // The frames lost before the first part's first audio page, by the pages' own numbers.
    std::int64_t findLostStart() const;

    struct State;
    std::unique_ptr<State> state;
    bool opened = false;
    int error = 0;
    std::int64_t lostStart = 0;
    // Silence still to give before the decoder's own frames (the lost start, or what is left
    // of it after a seek into it).
    std::int64_t silenceLeft = 0;
    std::int64_t position = 0;
    // The part the last read came from.
    int readPart = 0;
};

} // namespace platform
