#include "platform/audio/MusicStream.h"

#include "platform/audio/RateScale.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <limits>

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

int MusicStream::unplayablePart(const OggDecoder& decoder)
{
    for (int part = 0; part < decoder.getPartCount(); ++part) {
        if (!canPlay(decoder.getChannels(part), decoder.getRate(part)))
            return part;
    }
    return -1;
}

std::int64_t MusicStream::outputFramesOf(std::int64_t frames, long rate)
{
    if (rate <= 0 || frames <= 0)
        return 0;
    return scaleToRate(frames, rate, kOutputRate);
}

std::int64_t MusicStream::statedFramesBefore(const OggDecoder& decoder, int end)
{
    if (!decoder.isOpen())
        return -1;
    // A page may state any granule position, and a stream the decoder never opens any rate:
    // a stream counts for a year at most, and so does the sum, so that no count overflows.
    const std::vector<OggDecoder::StatedPart> parts = decoder.getStatedParts();
    std::int64_t output = 0;
    for (std::size_t part = 0; part < parts.size() && parts[part].part < end; ++part) {
        const std::int64_t rate = parts[part].rate;
        const std::int64_t frames = std::min(parts[part].frames, rate * kLongestStatedSeconds);
        output = std::min(output + outputFramesOf(frames, rate), kLongestStatedSeconds * kOutputRate);
    }
    return output;
}

std::int64_t MusicStream::statedFrames(const OggDecoder& decoder)
{
    return statedFramesBefore(decoder, std::numeric_limits<int>::max());
}

bool MusicStream::open(const unsigned char* bytes, std::size_t size)
{
    close();
    if (!decoder.open(bytes, size)) {
        error = decoder.lastError();
        return false;
    }
    error = 0;
    // Every part, not only the first: a joined file changes its format where a part begins.
    if (unplayablePart(decoder) >= 0) {
        decoder.close();
        return false;
    }
    if (!startPart(0, 0, 0)) {
        error = kConversionFailed;
        close();
        return false;
    }
    return true;
}

void MusicStream::close()
{
    conversion.reset();
    decoder.close();
    held.clear();
    heldAt = 0;
    heldPart = -1;
    part = 0;
    partStart = 0;
    inputFrame = 0;
    inputEnded = false;
    endFrame = 0;
    endError = 0;
    position = 0;
}

bool MusicStream::startPart(int next, std::int64_t outputStart, std::int64_t from)
{
    conversion.reset();
    part = next;
    partStart = outputStart;
    inputFrame = from;
    inputEnded = false;
    endFrame = 0;
    endError = 0;
    const int channels = decoder.getChannels(next);
    const long rate = decoder.getRate(next);
    if (channels == kOutputChannels && rate == kOutputRate)
        return true;
    // SDL's own conversion: its resampler, and mono heard on both sides.
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16LSB, static_cast<Uint8>(channels), static_cast<int>(rate),
                                                 AUDIO_S16LSB, kOutputChannels, kOutputRate);
    if (!stream)
        return false;
    conversion = std::make_unique<Conversion>();
    conversion->stream = stream;
    // SDL's resampler drops what a piece converts to beyond its whole output frames
    // (a tenth of a second at a time at 44,056 Hz drifts by 4 frames a second); a whole
    // second of the file is always a whole 44,100 frames.
    pending.resize(static_cast<std::size_t>(rate) * static_cast<std::size_t>(channels) * 2);
    return true;
}

std::int64_t MusicStream::getFrameCount() const
{
    return statedFrames(decoder);
}

std::int64_t MusicStream::getLostStart() const
{
    return outputFramesOf(decoder.getLostStart(), decoder.getRate(0));
}

std::int64_t MusicStream::tell() const
{
    return isOpen() ? position : -1;
}

bool MusicStream::seek(std::int64_t frame)
{
    if (!isOpen() || frame < 0)
        return false;
    // The part that plays at that output frame, the output frame it starts at, and the
    // file's frames before it.
    int at = 0;
    std::int64_t start = 0;
    std::int64_t before = 0;
    for (; at + 1 < decoder.getPartCount(); ++at) {
        const std::int64_t frames = std::max<std::int64_t>(decoder.getFrameCount(at), 0);
        const std::int64_t length = outputFramesOf(frames, decoder.getRate(at));
        if (frame < start + length)
            break;
        start += length;
        before += frames;
    }
    // The part's own frame that plays at that output frame.
    const std::int64_t from = scaleToRate(frame - start, kOutputRate, decoder.getRate(at));
    if (!decoder.seek(before + from))
        return false;
    held.clear();
    heldAt = 0;
    heldPart = -1;
    if (!startPart(at, start, from)) {
        error = kConversionFailed;
        return false;
    }
    position = frame;
    return true;
}

long MusicStream::read(unsigned char* destination, int bytes)
{
    if (!isOpen())
        return -1;
    error = 0;
    for (;;) {
        const long got = conversion ? readConverted(destination, bytes) : readDirect(destination, bytes);
        if (got != 0 || !nextPartWaiting())
            return got;
        // The part has ended and another follows: on in that one's own format.
        if (!startPart(heldPart, position, 0)) {
            error = kConversionFailed;
            return -1;
        }
    }
}

long MusicStream::takeInput(unsigned char* destination, int bytes)
{
    if (heldPart >= 0) {
        if (heldPart != part)
            return 0;
        const std::size_t n = std::min(static_cast<std::size_t>(bytes), held.size() - heldAt);
        std::memcpy(destination, held.data() + heldAt, n);
        heldAt += n;
        if (heldAt == held.size()) {
            held.clear();
            heldAt = 0;
            heldPart = -1;
        }
        return static_cast<long>(n);
    }
    int from = part;
    const long got = decoder.read(destination, bytes, &from);
    if (got > 0 && from != part) {
        // The next part's first samples: kept until this part's last frames are out.
        held.assign(destination, destination + got);
        heldAt = 0;
        heldPart = from;
        return 0;
    }
    return got;
}

long MusicStream::readDirect(unsigned char* destination, int bytes)
{
    const long got = takeInput(destination, bytes / kBytesPerFrame * kBytesPerFrame);
    if (got > 0) {
        position += got / kBytesPerFrame;
        inputFrame += got / kBytesPerFrame;
    } else if (got < 0) {
        error = decoder.lastError();
    }
    return got;
}

long MusicStream::readConverted(unsigned char* destination, int bytes)
{
    int wanted = bytes / kBytesPerFrame * kBytesPerFrame;
    SDL_AudioStream* stream = conversion->stream;
    while (wanted > 0) {
        // The part ends at the frame its last frame plays at, however much silence the
        // resampler still holds.
        if (inputEnded)
            wanted = static_cast<int>(std::min<std::int64_t>(wanted, (endFrame - position) * kBytesPerFrame));
        if (wanted <= 0)
            break;
        const int available = SDL_AudioStreamAvailable(stream);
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
        if (inputEnded) {
            // The resampler gave less than the part lasts: silence keeps what follows, and
            // the clock, in place.
            std::memset(destination, 0, static_cast<std::size_t>(wanted));
            position += wanted / kBytesPerFrame;
            return wanted;
        }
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
    const int frameBytes = 2 * decoder.getChannels(part);
    std::size_t filled = 0;
    long got = 1;
    while (filled < pending.size() &&
           (got = takeInput(pending.data() + filled, static_cast<int>(pending.size() - filled))) > 0)
        filled += static_cast<std::size_t>(got);
    inputFrame += static_cast<std::int64_t>(filled) / frameBytes;
    if (filled > 0 && SDL_AudioStreamPut(conversion->stream, pending.data(), static_cast<int>(filled)) != 0)
        return false;
    if (got > 0)
        return true;
    // The end of the part (or a damage, which ends the music there too): the resampler is
    // handed a quarter of a second of silence to push the part's last frames out, then the rest.
    inputEnded = true;
    endError = got < 0 ? decoder.lastError() : 0;
    endFrame = partStart + outputFramesOf(inputFrame, decoder.getRate(part));
    const std::size_t pad = std::min(pending.size(), static_cast<std::size_t>(decoder.getRate(part) / 4) * frameBytes);
    std::fill(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pad), 0);
    return SDL_AudioStreamPut(conversion->stream, pending.data(), static_cast<int>(pad)) == 0 &&
           SDL_AudioStreamFlush(conversion->stream) == 0;
}

const char* MusicStream::describe(int error)
{
    return error == kConversionFailed ? "the conversion to the output's format failed" : OggDecoder::describe(error);
}

} // namespace platform
