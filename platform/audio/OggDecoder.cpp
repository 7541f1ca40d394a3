#include "platform/audio/OggDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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
    return opened;
}

void OggDecoder::close()
{
    if (opened) {
        ov_clear(&state->file);
        opened = false;
    }
}

int OggDecoder::getChannels() const
{
    const vorbis_info* info = opened ? ov_info(&state->file, -1) : nullptr;
    return info ? info->channels : 0;
}

long OggDecoder::getRate() const
{
    const vorbis_info* info = opened ? ov_info(&state->file, -1) : nullptr;
    return info ? info->rate : 0;
}

std::int64_t OggDecoder::getFrameCount() const
{
    if (!opened)
        return -1;
    const ogg_int64_t frames = ov_pcm_total(&state->file, -1);
    return frames >= 0 ? frames : -1;
}

std::int64_t OggDecoder::tell() const
{
    return opened ? ov_pcm_tell(&state->file) : -1;
}

bool OggDecoder::seek(std::int64_t frame)
{
    return opened && ov_pcm_seek(&state->file, frame) == 0;
}

long OggDecoder::read(unsigned char* destination, int bytes)
{
    if (!opened)
        return -1;
    int bitstream = 0;
    const long result = ov_read(&state->file, reinterpret_cast<char*>(destination), bytes, 0, 2, 1, &bitstream);
    error = result < 0 ? static_cast<int>(result) : 0;
    return result;
}

bool OggDecoder::endsWithItsMark() const
{
    if (!opened)
        return false;
    // A page is at most 65,307 bytes: the last two pages' worth holds the last whole page.
    const std::int64_t size = state->source.size;
    const std::int64_t from = std::max<std::int64_t>(0, size - 2 * 65536);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(size - from));
    bool marked = false;
    if (buffer) {
        std::memcpy(buffer, state->source.data + from, static_cast<std::size_t>(size - from));
        ogg_sync_wrote(&sync, static_cast<long>(size - from));
        ogg_page page;
        for (long n; (n = ogg_sync_pageseek(&sync, &page)) != 0;) {
            if (n > 0)
                marked = ogg_page_eos(&page) != 0;
        }
    }
    ogg_sync_clear(&sync);
    return marked;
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
