#include "tests/support/OggTestMusic.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace oggtest {

std::vector<std::int16_t> makeSignal(int frames)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
    double phaseL = M_PI / 2;
    double phaseR = 0.3;
    for (int i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        const double pitch = 220.0 + 180.0 * std::sin(2 * M_PI * 0.37 * t) + 40.0 * t;
        phaseL += 2 * M_PI * pitch / 44100.0;
        phaseR += 2 * M_PI * pitch * 1.5 / 44100.0;
        samples[2 * i] = static_cast<std::int16_t>(9000 * std::sin(phaseL));
        samples[2 * i + 1] = static_cast<std::int16_t>(7000 * std::sin(phaseR));
    }
    return samples;
}

std::vector<unsigned char> encode(const std::vector<std::int16_t>& interleaved)
{
    std::vector<unsigned char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, 44100, 0.5f) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    auto writePage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    const std::size_t frames = interleaved.size() / 2;
    std::size_t done = 0;
    bool endOfStream = false;
    while (!endOfStream) {
        const std::size_t chunk = std::min<std::size_t>(4096, frames - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (std::size_t i = 0; i < chunk; ++i) {
                buffer[0][i] = interleaved[2 * (done + i)] / 32768.0f;
                buffer[1][i] = interleaved[2 * (done + i) + 1] / 32768.0f;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (!endOfStream && ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        endOfStream = true;
                }
            }
        }
        if (chunk == 0 && !endOfStream) {
            while (ogg_stream_flush(&stream, &page) != 0)
                writePage(page);
            endOfStream = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace {
struct Reader {
    const std::vector<unsigned char>* bytes;
    std::size_t position = 0;
};
std::size_t readBytes(void* destination, std::size_t size, std::size_t count, void* data)
{
    Reader* reader = static_cast<Reader*>(data);
    const std::size_t n = std::min(size * count, reader->bytes->size() - reader->position);
    std::memcpy(destination, reader->bytes->data() + reader->position, n);
    reader->position += n;
    return n;
}
} // namespace

std::vector<std::int16_t> decode(const std::vector<unsigned char>& ogg)
{
    Reader reader{&ogg};
    OggVorbis_File file;
    ov_callbacks callbacks{readBytes, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        throw std::runtime_error("reference decode failed to open");
    std::vector<std::int16_t> samples;
    char chunk[8192];
    int bitstream = 0;
    long got;
    while ((got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &bitstream)) > 0) {
        const std::size_t old = samples.size();
        samples.resize(old + static_cast<std::size_t>(got) / 2);
        std::memcpy(samples.data() + old, chunk, static_cast<std::size_t>(got));
    }
    ov_clear(&file);
    return samples;
}

const std::vector<unsigned char>& music(int frames)
{
    static std::map<int, std::vector<unsigned char>> cache;
    auto found = cache.find(frames);
    if (found == cache.end())
        found = cache.emplace(frames, encode(makeSignal(frames))).first;
    return found->second;
}

const std::vector<std::int16_t>& decodedMusic(int frames)
{
    static std::map<int, std::vector<std::int16_t>> cache;
    auto found = cache.find(frames);
    if (found == cache.end())
        found = cache.emplace(frames, decode(music(frames))).first;
    return found->second;
}

double correlation(const std::int16_t* a, const std::int16_t* b, std::size_t count)
{
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    if (aa == 0 || bb == 0)
        return 0;
    return ab / std::sqrt(aa * bb);
}

} // namespace oggtest
