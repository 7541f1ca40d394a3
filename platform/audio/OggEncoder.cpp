/*
 * Encodes interleaved samples into an Ogg Vorbis byte stream held in memory. The constructor sets
 * up the codec for VBR and writes the three header packets as pages of their own. Each write
 * scales the samples to floats and copies them into the analysis buffer in chunks, and drain turns
 * finished blocks into packets and full pages appended to m_bytes. finish signals the end of
 * input, flushes the last partial page and moves the bytes out. Codec holds all library state and
 * is dropped when the settings are refused, so isOpen guards the later calls.
 */
#include "platform/audio/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace platform {

namespace {
// Frames handed to the analysis per call: the library's buffers stay small.
constexpr std::size_t kChunkFrames = 4096;

// A page's bytes are its header followed by its body, so both go out in that order.
void appendPage(std::vector<unsigned char>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

struct OggEncoder::Codec {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool open = false;
    bool ended = false;
};

OggEncoder::OggEncoder(const Settings& settings)
    : m_codec(new Codec)
    , m_channels(settings.channels)
{
    Codec& c = *m_codec;
    vorbis_info_init(&c.info);
    // channels is checked first so the encoder is never set up with no channels. On refusal only
    // info was initialized, so only it is cleared; resetting m_codec makes isOpen false and lets
    // the destructor return at once.
    if (settings.channels <= 0 || vorbis_encode_init_vbr(&c.info, settings.channels, settings.sampleRate, settings.quality) != 0) {
        vorbis_info_clear(&c.info);
        m_codec.reset();
        return;
    }
    vorbis_comment_init(&c.comment);
    vorbis_analysis_init(&c.dsp, &c.info);
    vorbis_block_init(&c.dsp, &c.block);
    ogg_stream_init(&c.stream, settings.serialNumber);
    c.open = true;

    // The three header packets, each page flushed so audio starts on a page of its own.
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&c.dsp, &c.comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&c.stream, &identification);
    ogg_stream_packetin(&c.stream, &comments);
    ogg_stream_packetin(&c.stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&c.stream, &page) != 0) {
        appendPage(m_bytes, page);
    }
}

OggEncoder::~OggEncoder()
{
    // When the settings were refused, the other structures were never initialized and must not be
    // cleared.
    if (!m_codec)
        return;
    Codec& c = *m_codec;
    ogg_stream_clear(&c.stream);
    vorbis_block_clear(&c.block);
    vorbis_dsp_clear(&c.dsp);
    vorbis_comment_clear(&c.comment);
    vorbis_info_clear(&c.info);
}

bool OggEncoder::isOpen() const
{
    return m_codec && m_codec->open;
}

bool OggEncoder::write(const float* interleaved, std::size_t frames)
{
    return writeFrames(interleaved, frames, 1.0f);
}

bool OggEncoder::write(const std::int16_t* interleaved, std::size_t frames)
{
    // 16-bit samples are divided by 32768: -32768 becomes -1.0 and 32767 about 0.99997.
    return writeFrames(interleaved, frames, 1.0f / 32768.0f);
}

template <typename Sample>
bool OggEncoder::writeFrames(const Sample* interleaved, std::size_t frames, float scale)
{
    if (!isOpen() || m_codec->ended)
        return false;
    Codec& c = *m_codec;
    std::size_t done = 0;
    while (done < frames) {
        // 10000 frames go in as 4096, 4096 and 1808.
        const std::size_t n = std::min(kChunkFrames, frames - done);
        float** buffer = vorbis_analysis_buffer(&c.dsp, static_cast<int>(n));
        // The samples are deinterleaved into one buffer per channel: with 2 channels and done at
        // 4096, this chunk starts at sample 8192.
        const Sample* from = interleaved + done * static_cast<std::size_t>(m_channels);
        for (std::size_t i = 0; i < n; ++i)
            for (int ch = 0; ch < m_channels; ++ch)
                buffer[ch][i] = static_cast<float>(from[i * static_cast<std::size_t>(m_channels) + static_cast<std::size_t>(ch)]) * scale;
        vorbis_analysis_wrote(&c.dsp, static_cast<int>(n));
        drain();
        done += n;
    }
    return true;
}

void OggEncoder::drain()
{
    Codec& c = *m_codec;
    // Each ready block is analysed and passed through bitrate management. pageout returns only
    // full pages, so a partial page stays in the stream until finish flushes it.
    while (vorbis_analysis_blockout(&c.dsp, &c.block) == 1) {
        vorbis_analysis(&c.block, nullptr);
        vorbis_bitrate_addblock(&c.block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&c.dsp, &packet)) {
            ogg_stream_packetin(&c.stream, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&c.stream, &page) != 0) {
                appendPage(m_bytes, page);
            }
        }
    }
}

std::vector<unsigned char> OggEncoder::finish()
{
    if (!isOpen())
        return {};
    Codec& c = *m_codec;
    if (!c.ended) {
        c.ended = true;
        // No more samples: the analysis closes the stream with an end-of-stream packet.
        vorbis_analysis_wrote(&c.dsp, 0);
        drain();
        ogg_page page;
        while (ogg_stream_flush(&c.stream, &page) != 0) {
            appendPage(m_bytes, page);
        }
    }
    // The bytes are moved out, not copied; ended stays set, so later writes fail.
    return std::move(m_bytes);
}

} // namespace platform
