#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Decodes an Ogg Vorbis stream that sits whole in memory into 16-bit signed little-endian
// interleaved samples. The bytes are not copied: they must stay put while the decoder is open.
// Keeps the codec's types to itself so its users never include them.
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

    // Of the open stream (0 when closed).
    int getChannels() const;
    long getRate() const;
    // Sample frames in the whole stream; negative when closed or unknown.
    std::int64_t getFrameCount() const;
    // Sample frame the next read starts at; negative when closed.
    std::int64_t tell() const;
    // True when the stream has that frame and now stands at it.
    bool seek(std::int64_t frame);
    // Up to bytes bytes into destination: the count written, 0 at the end of the stream,
    // negative for a damaged stream or a closed decoder.
    long read(unsigned char* destination, int bytes);

    // True when the open stream's last whole page carries the end-of-stream mark: a file cut
    // short (an interrupted copy) ends without it, on the last page it still holds whole.
    bool endsWithItsMark() const;

    // Why the last open or read failed (0 when it did not), and that reason in words.
    int lastError() const { return error; }
    static const char* describe(int error);

private:
    struct State;
    std::unique_ptr<State> state;
    bool opened = false;
    int error = 0;
};

} // namespace platform
