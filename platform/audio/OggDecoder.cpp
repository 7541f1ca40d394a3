#include "platform/audio/OggDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The decoder reads the stream through these callbacks over the bytes in memory.
struct MemorySource {
    const unsigned char* data = nullptr;
    std::int64_t position = 0;
    std::int64_t size = 0;
    bool closed = false;
};

std::size_t readCallback(void* destination, std::size_t size, std::size_t count, void* data)
{
    MemorySource* memory = static_cast<MemorySource*>(data);
    if (memory->closed) {
        errno = 1;
        return 0;
    }
    const std::int64_t n = static_cast<std::int64_t>(size * count);
    if (memory->position + n >= memory->size) {
        const std::int64_t rest = memory->size - memory->position;
        if (rest > 0)
            std::memcpy(destination, memory->data + memory->position, static_cast<std::size_t>(rest));
        memory->position = memory->size;
        return static_cast<std::size_t>(std::max<std::int64_t>(rest, 0));
    }
    std::memcpy(destination, memory->data + memory->position, static_cast<std::size_t>(n));
    memory->position += n;
    return static_cast<std::size_t>(n);
}

int seekCallback(void* data, ogg_int64_t offset, int origin)
{
    MemorySource* memory = static_cast<MemorySource*>(data);
    if (memory->closed)
        return -1;
    switch (origin) {
    case SEEK_SET:
        if (offset >= memory->size || offset < 0)
            return -1;
        memory->position = offset;
        return 0;
    case SEEK_CUR: {
        const std::int64_t position = memory->position + offset;
        if (position >= memory->size || position < 0)
            return -1;
        memory->position = position;
        return 0;
    }
    case SEEK_END: {
        const std::int64_t position = memory->size + offset;
        if (position < 0)
            return -1;
        memory->position = position;
        return 0;
    }
    default:
        return 0;
    }
}

int closeCallback(void* data)
{
    static_cast<MemorySource*>(data)->closed = true;
    return 0;
}

long tellCallback(void* data)
{
    const MemorySource* memory = static_cast<MemorySource*>(data);
    return memory->closed ? -1 : static_cast<long>(memory->position);
}

// Hands each whole page of the bytes (its checksum right; what is not a page is passed over)
// to visit with the byte it starts at, in order, until visit returns false. The bytes are fed
// in as the pages need them.
template <typename Visit>
void forEachPage(const unsigned char* data, std::int64_t size, Visit visit)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::int64_t fed = 0;
    std::int64_t at = 0;
    ogg_page page;
    for (;;) {
        const long n = ogg_sync_pageseek(&sync, &page);
        if (n > 0) {
            at += n;
            if (!visit(page, at - n))
                break;
            continue;
        }
        if (n < 0) {
            at -= n;
            continue;
        }
        if (fed >= size)
            break;
        const long chunk = static_cast<long>(std::min<std::int64_t>(65536, size - fed));
        char* buffer = ogg_sync_buffer(&sync, chunk);
        if (!buffer)
            break;
        std::memcpy(buffer, data + fed, static_cast<std::size_t>(chunk));
        ogg_sync_wrote(&sync, chunk);
        fed += chunk;
    }
    ogg_sync_clear(&sync);
}

} // namespace

struct OggDecoder::State {
    MemorySource source;
    OggVorbis_File file{};
};

OggDecoder::OggDecoder() : state(std::make_unique<State>()) {}

OggDecoder::~OggDecoder()
{
    close();
}

bool OggDecoder::open(const unsigned char* bytes, std::size_t size)
{
    close();
    state->source = MemorySource();
    state->source.data = bytes;
    state->source.size = static_cast<std::int64_t>(size);
    ov_callbacks callbacks{};
    callbacks.read_func = &readCallback;
    callbacks.seek_func = &seekCallback;
    callbacks.close_func = &closeCallback;
    callbacks.tell_func = &tellCallback;
    error = ov_open_callbacks(&state->source, &state->file, nullptr, 0, callbacks);
    opened = error == 0;
    if (!opened)
        return false;
    // A first part whose audio is one page is passed over at the open (the decoder stands in
    // the second part): back to the start.
    if (ov_pcm_tell(&state->file) != 0)
        ov_pcm_seek(&state->file, 0);
    lostStart = findLostStart();
    silenceLeft = lostStart;
    position = 0;
    readPart = 0;
    return true;
}

std::int64_t OggDecoder::findLostStart() const
{
    // The first part's pages in order: its headers, then its audio. A page missing between
    // them (its checksum failed, so it was skipped as unreadable bytes) shows in the page
    // numbers. The decoder then counts the music from the first audio it can read: the frames
    // before it are those the part's last page states beyond the decoder's own length.
    bool first = true;
    bool damaged = false;
    long serial = 0;
    long lastHeader = -1;
    std::int64_t lastGranule = -1;
    forEachPage(state->source.data, state->source.size, [&](ogg_page& page, std::int64_t) {
        if (first) {
            serial = ogg_page_serialno(&page);
            first = false;
        } else if (ogg_page_bos(&page)) {
            return false; // the next part
        }
        if (ogg_page_serialno(&page) != serial)
            return true;
        const std::int64_t granule = ogg_page_granulepos(&page);
        if (lastGranule < 0 && !damaged) {
            if (granule == 0) {
                lastHeader = ogg_page_pageno(&page);
                return true;
            }
            // The first audio page read: the rest of the part is read only when one is missing.
            damaged = lastHeader >= 0 && ogg_page_pageno(&page) != lastHeader + 1;
            if (!damaged)
                return false;
        }
        if (granule > 0)
            lastGranule = granule;
        return true;
    });
    if (!damaged || lastGranule <= 0)
        return 0;
    return std::max<std::int64_t>(0, lastGranule - ov_pcm_total(&state->file, 0));
}

void OggDecoder::close()
{
    if (opened) {
        ov_clear(&state->file);
        opened = false;
    }
    lostStart = 0;
    silenceLeft = 0;
    position = 0;
    readPart = 0;
}

int OggDecoder::getPartCount() const
{
    return opened ? static_cast<int>(ov_streams(&state->file)) : 0;
}

int OggDecoder::getChannels(int part) const
{
    const vorbis_info* info = opened ? ov_info(&state->file, part < 0 ? readPart : part) : nullptr;
    return info ? info->channels : 0;
}

long OggDecoder::getRate(int part) const
{
    const vorbis_info* info = opened ? ov_info(&state->file, part < 0 ? readPart : part) : nullptr;
    return info ? info->rate : 0;
}

std::int64_t OggDecoder::getFrameCount(int part) const
{
    if (!opened || part >= getPartCount())
        return -1;
    const ogg_int64_t frames = ov_pcm_total(&state->file, part);
    if (frames < 0)
        return -1;
    return frames + (part <= 0 ? lostStart : 0);
}

std::int64_t OggDecoder::tell() const
{
    return opened ? position : -1;
}

bool OggDecoder::seek(std::int64_t frame)
{
    if (!opened || frame < 0)
        return false;
    // Within the lost start: the decoder stands at its first audio, after the silence left.
    const std::int64_t silence = std::max<std::int64_t>(0, lostStart - frame);
    if (ov_pcm_seek(&state->file, frame - lostStart + silence) != 0)
        return false;
    silenceLeft = silence;
    position = frame;
    // The part that frame belongs to, until a read says more.
    readPart = 0;
    for (std::int64_t start = 0; readPart + 1 < getPartCount(); ++readPart) {
        start += getFrameCount(readPart);
        if (frame < start)
            break;
    }
    return true;
}

long OggDecoder::read(unsigned char* destination, int bytes, int* part)
{
    if (!opened)
        return -1;
    error = 0;
    if (silenceLeft > 0) {
        const int frameBytes = 2 * getChannels(0);
        const std::int64_t frames = std::min<std::int64_t>(silenceLeft, bytes / frameBytes);
        std::memset(destination, 0, static_cast<std::size_t>(frames * frameBytes));
        silenceLeft -= frames;
        position += frames;
        readPart = 0;
        if (part)
            *part = 0;
        return static_cast<long>(frames * frameBytes);
    }
    int bitstream = 0;
    const long result = ov_read(&state->file, reinterpret_cast<char*>(destination), bytes, 0, 2, 1, &bitstream);
    if (result < 0) {
        error = static_cast<int>(result);
        return result;
    }
    if (result > 0) {
        readPart = bitstream;
        const int channels = getChannels(bitstream);
        if (channels > 0)
            position += result / (2 * channels);
    }
    if (part)
        *part = readPart;
    return result;
}

std::vector<OggDecoder::StatedPart> OggDecoder::getStatedParts() const
{
    std::vector<StatedPart> parts;
    if (!opened)
        return parts;
    // The serial number of each stream begun so far, with its place in parts (-1: not Vorbis).
    struct Begun {
        long serial;
        int part;
    };
    std::vector<Begun> begun;
    // The decoder's parts are the stretches of bytes it found between changes of serial number:
    // a stream plays in the part its start page lies in, so two joined streams of one serial
    // number share one.
    const OggVorbis_File& file = state->file;
    const int decoderParts = getPartCount();
    int in = 0;
    forEachPage(state->source.data, state->source.size, [&](ogg_page& page, std::int64_t at) {
        const long serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) {
            if (file.seekable && file.offsets)
                while (in + 1 < decoderParts && at >= file.offsets[in + 1])
                    ++in;
            // The identification header: "\x01vorbis", the version, the channels, the rate.
            const unsigned char* body = page.body;
            const bool vorbis = page.body_len >= 16 && std::memcmp(body, "\x01vorbis", 7) == 0;
            begun.push_back({serial, vorbis ? static_cast<int>(parts.size()) : -1});
            if (vorbis) {
                StatedPart part;
                part.rate = static_cast<long>(std::uint32_t(body[12]) | std::uint32_t(body[13]) << 8 |
                                              std::uint32_t(body[14]) << 16 | std::uint32_t(body[15]) << 24);
                part.part = in;
                parts.push_back(part);
            }
            return true;
        }
        // The page belongs to the last stream begun with its serial number.
        const auto of = std::find_if(begun.rbegin(), begun.rend(), [serial](const Begun& b) { return b.serial == serial; });
        const std::int64_t granule = ogg_page_granulepos(&page);
        if (of != begun.rend() && of->part >= 0 && granule >= 0)
            parts[static_cast<std::size_t>(of->part)].frames = granule;
        return true;
    });
    return parts;
}

bool OggDecoder::endsWithItsMark() const
{
    if (!opened)
        return false;
    // A page is at most 65,307 bytes: the last two pages' worth holds the last whole page.
    const std::int64_t size = state->source.size;
    const std::int64_t from = std::max<std::int64_t>(0, size - 2 * 65536);
    bool marked = false;
    forEachPage(state->source.data + from, size - from, [&marked](ogg_page& page, std::int64_t) {
        marked = ogg_page_eos(&page) != 0;
        return true;
    });
    return marked;
}

bool OggDecoder::repeatsASerialNumber() const
{
    if (!opened)
        return false;
    std::vector<long> serials;
    bool repeated = false;
    forEachPage(state->source.data, state->source.size, [&](ogg_page& page, std::int64_t) {
        if (ogg_page_bos(&page)) {
            const long serial = ogg_page_serialno(&page);
            repeated = std::find(serials.begin(), serials.end(), serial) != serials.end();
            serials.push_back(serial);
        }
        return !repeated;
    });
    return repeated;
}

const char* OggDecoder::describe(int error)
{
    switch (error) {
    case 0: return "no error";
    case OV_EREAD: return "the data could not be read (OV_EREAD)";
    case OV_ENOTVORBIS: return "not Ogg Vorbis data (OV_ENOTVORBIS)";
    case OV_EVERSION: return "a Vorbis version this decoder does not know (OV_EVERSION)";
    case OV_EBADHEADER: return "a damaged Vorbis header (OV_EBADHEADER)";
    case OV_EFAULT: return "the decoder failed inside (OV_EFAULT)";
    case OV_HOLE: return "a gap in the data (OV_HOLE)";
    case OV_EBADLINK: return "a damaged stream section (OV_EBADLINK)";
    case OV_EINVAL: return "the decoder was not ready (OV_EINVAL)";
    default: return "an unknown decoder error";
    }
}

} // namespace platform
