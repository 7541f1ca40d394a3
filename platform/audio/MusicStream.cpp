#include "platform/audio/MusicStream.h"

#include <SDL.h>

#include <algorithm>

namespace platform {


struct MusicStream::Conversion {
    SDL_AudioStream* stream = nullptr;
    ~Conversion()
    {
        if (stream)
            SDL_FreeAudioStream(stream);
    }
};

MusicStream::MusicStream() = default;

MusicStream::~MusicStream()
{
    close();
}

bool MusicStream::canPlay(int channels, long rate)
{
    return (channels == 1 || channels == 2) && rate >= kMinRate && rate <= kMaxRate;
}

bool MusicStream::open(const unsigned char* bytes, std::size_t size)
{
    close();
    if (!decoder.open(bytes, size)) {
        error = decoder.lastError();
        return false;
    }
    error = 0;
    const int channels = decoder.getChannels();
    const long rate = decoder.getRate();
    if (!canPlay(channels, rate)) {
        decoder.close();
        return false;
    }
    if (channels != kOutputChannels || rate != kOutputRate) {
        // SDL's own conversion: its resampler, and mono heard on both sides.
        SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16LSB, static_cast<Uint8>(channels), static_cast<int>(rate),
                                                     AUDIO_S16LSB, kOutputChannels, kOutputRate);
        if (!stream) {
            error = kConversionFailed;
            decoder.close();
            return false;
        }
        conversion = std::make_unique<Conversion>();
        conversion->stream = stream;
        // SDL's resampler drops what a piece converts to beyond its whole output frames
        // (a tenth of a second at a time at 44,056 Hz drifts by 4 frames a second); a whole
        // second of the file is always a whole 44,100 frames.
        pending.resize(static_cast<std::size_t>(rate) * channels * 2);
    }
    return true;
}

void MusicStream::close()
{
    conversion.reset();
    decoder.close();
    inputFrame = 0;
    inputEnded = false;
    endFrame = 0;
    endError = 0;
    position = 0;
}

std::int64_t MusicStream::outputFrameOf(std::int64_t fileFrame) const
{
    const std::int64_t rate = decoder.getRate();
    return fileFrame / rate * kOutputRate + fileFrame % rate * kOutputRate / rate;
}

std::int64_t MusicStream::tell() const
{
    if (!isOpen())
        return -1;
    return conversion ? position : decoder.tell();
}

bool MusicStream::seek(std::int64_t frame)
{
    if (!isOpen() || frame < 0)
        return false;
    if (!conversion)
        return decoder.seek(frame);
    // The file's frame that plays at that output frame.
    const std::int64_t rate = decoder.getRate();
    const std::int64_t fileFrame = frame / kOutputRate * rate + frame % kOutputRate * rate / kOutputRate;
    if (!decoder.seek(fileFrame))
        return false;
    SDL_AudioStreamClear(conversion->stream);
    inputFrame = fileFrame;
    inputEnded = false;
    endError = 0;
    position = frame;
    return true;
}

long MusicStream::read(unsigned char* destination, int bytes)
{
    if (!isOpen())
        return -1;
    if (conversion)
        return readConverted(destination, bytes);
    const long got = decoder.read(destination, bytes);
    error = decoder.lastError();
    return got;
}

long MusicStream::readConverted(unsigned char* destination, int bytes)
{
    int wanted = bytes / kBytesPerFrame * kBytesPerFrame;
    SDL_AudioStream* stream = conversion->stream;
    error = 0;
    while (wanted > 0) {
        // The output ends at the frame the file's last frame plays at, however much silence
        // the resampler still holds.
        if (inputEnded)
            wanted = static_cast<int>(std::min<std::int64_t>(wanted, (endFrame - position) * kBytesPerFrame));
        const int available = wanted > 0 ? SDL_AudioStreamAvailable(stream) : 0;
        if (available > 0) {
            const int got = SDL_AudioStreamGet(stream, destination, std::min(available, wanted));
            if (got < 0) {
                error = kConversionFailed;
                return -1;
            }
            if (got > 0) {
                position += got / kBytesPerFrame;
                return got;
            }
        }
        if (inputEnded)
            break;
        if (!convertMore()) {
            error = kConversionFailed;
            return -1;
        }
    }
    if (!inputEnded || endError == 0)
        return 0;
    error = endError;
    return endError;
}

bool MusicStream::convertMore()
{
    const int frameBytes = 2 * decoder.getChannels();
    std::size_t filled = 0;
    long got = 1;
    while (filled < pending.size() && (got = decoder.read(pending.data() + filled, static_cast<int>(pending.size() - filled))) > 0)
        filled += static_cast<std::size_t>(got);
    inputFrame += static_cast<std::int64_t>(filled) / frameBytes;
    if (filled > 0 && SDL_AudioStreamPut(conversion->stream, pending.data(), static_cast<int>(filled)) != 0)
        return false;
    if (got > 0)
        return true;
    // The end of the input (or a damage, which ends it there too): the resampler is handed
    // a quarter of a second of silence to push the music's last frames out, then the rest.
    inputEnded = true;
    endError = got < 0 ? decoder.lastError() : 0;
    endFrame = outputFrameOf(inputFrame);
    const std::size_t pad = std::min(pending.size(), static_cast<std::size_t>(decoder.getRate() / 4) * frameBytes);
    std::fill(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pad), 0);
    return SDL_AudioStreamPut(conversion->stream, pending.data(), static_cast<int>(pad)) == 0 &&
           SDL_AudioStreamFlush(conversion->stream) == 0;
}

const char* MusicStream::describe(int error)
{
    return error == kConversionFailed ? "the conversion to the output's format failed" : OggDecoder::describe(error);
}

} // namespace platform
