#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Ogg Vorbis encoding into memory at a variable bit rate. Samples are pushed in pieces of
// any length; finish() ends the stream (its last page carries the exact length) and hands
// the bytes over. The same samples and settings give the same bytes on every run.
class OggEncoder {
public:
    struct Settings {
        int channels = 2;
        long sampleRate = 44100;
        // Vorbis VBR quality, -0.1 (smallest) to 1.0 (best).
        float quality = 0.3f;
        // The logical stream's serial number, written into every page.
        int serialNumber = 1;
    };

    explicit OggEncoder(const Settings& settings);
    ~OggEncoder();
    OggEncoder(const OggEncoder&) = delete;
    OggEncoder& operator=(const OggEncoder&) = delete;

    // False when the settings were refused; every write then fails.
    bool isOpen() const;
    // Interleaved frames: floats in -1..1, or 16-bit signed samples.
    bool write(const float* interleaved, std::size_t frames);
    bool write(const std::int16_t* interleaved, std::size_t frames);
    // Ends the stream and returns all of it; later writes fail. Empty when never opened.
    std::vector<unsigned char> finish();

private:
    template <typename Sample>
    bool writeFrames(const Sample* interleaved, std::size_t frames, float scale);
    void drain();

    struct Codec;
    std::unique_ptr<Codec> m_codec;
    std::vector<unsigned char> m_bytes;
    int m_channels = 0;
};

} // namespace platform
