/*
 * Builds Ogg Vorbis test streams and the tools around them. Stereo chirp signals are encoded
 * through the platform encoder, and a reference decode reads them through vorbisfile from memory.
 * Caches hold the encoded and decoded music for each frame count, and byte-level edits damage,
 * blank, drop or rewrite pages. Pages are found by scanning for their capture pattern. Edits that
 * keep a page valid recompute its CRC with setChecksum, while withFirstAudioPageDamaged does not
 * recompute it.
 */
#include "tests/support/OggTestMusic.h"

#include "platform/audio/OggEncoder.h"

// The reference decode reads the stream with the codec library itself, apart from the
// platform's decoder that it is compared with.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace oggtest {

std::vector<std::int16_t> makeSignal(int frames)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
    // Phases accumulate per sample, so the pitch sweep stays continuous; at t = 0 the pitch is 220
    // Hz on the left and 330 Hz on the right.
    double phaseL = M_PI / 2;
    double phaseR = 0.3;
    for (int i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        const double pitch = 220.0 + 180.0 * std::sin(2 * M_PI * 0.37 * t) + 40.0 * t;
        phaseL += 2 * M_PI * pitch / 44100.0;
        phaseR += 2 * M_PI * pitch * 1.5 / 44100.0;
        // Peaks of 9000 and 7000 stay well inside the 16-bit range.
        samples[2 * i] = static_cast<std::int16_t>(9000 * std::sin(phaseL));
        samples[2 * i + 1] = static_cast<std::int16_t>(7000 * std::sin(phaseR));
    }
    return samples;
}

std::vector<unsigned char> encode(const std::vector<std::int16_t>& interleaved)
{
    platform::OggEncoder encoder(platform::OggEncoder::Settings{2, 44100, 0.5f, 1234});
    // write takes a frame count, and interleaved stereo holds two samples per frame.
    if (!encoder.isOpen() || !encoder.write(interleaved.data(), interleaved.size() / 2))
        throw std::runtime_error("test music encoding failed");
    return encoder.finish();
}

std::vector<std::int16_t> makeToneAt(int frames, long rate, int channels)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // The phase comes from a closed form, so the waveform over time is the same at any rate.
        const double t = double(i) / double(rate);
        // The integral of a pitch of 220 + 180 sin(2 pi 0.37 t) + 40 t Hz.
        const double cycles = 220.0 * t - 180.0 / (2 * M_PI * 0.37) * std::cos(2 * M_PI * 0.37 * t) + 20.0 * t * t;
        samples[std::size_t(i) * channels] = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * cycles));
        // Mono keeps only the left-channel tone.
        if (channels == 2)
            samples[std::size_t(i) * 2 + 1] = static_cast<std::int16_t>(7000 * std::sin(2 * M_PI * 1.5 * cycles + 0.3));
    }
    return samples;
}

std::vector<unsigned char> encodeAt(const std::vector<std::int16_t>& interleaved, long rate, int channels,
                                    int serialNumber)
{
    platform::OggEncoder encoder(platform::OggEncoder::Settings{channels, rate, 0.5f, serialNumber});
    if (!encoder.isOpen() || !encoder.write(interleaved.data(), interleaved.size() / std::size_t(channels)))
        throw std::runtime_error("test music encoding failed");
    return encoder.finish();
}

namespace {
struct Reader {
    const std::vector<unsigned char>* bytes;
    std::size_t position = 0;
};
std::size_t readBytes(void* destination, std::size_t size, std::size_t count, void* data)
{
    Reader* reader = static_cast<Reader*>(data);
    // Copies at most what is left; returning 0 at the end tells vorbisfile that the stream is
    // over.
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
    // With no seek or tell callbacks, vorbisfile opens the stream as unseekable and reads it
    // straight through.
    ov_callbacks callbacks{readBytes, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        throw std::runtime_error("reference decode failed to open");
    std::vector<std::int16_t> samples;
    char chunk[8192];
    int bitstream = 0;
    long got;
    // Asks for little-endian, 16-bit, signed samples. The loop stops at the end of the stream or
    // at the first negative return, keeping what was decoded.
    while ((got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &bitstream)) > 0) {
        const std::size_t old = samples.size();
        // got counts bytes, so it is halved to get samples.
        samples.resize(old + static_cast<std::size_t>(got) / 2);
        std::memcpy(samples.data() + old, chunk, static_cast<std::size_t>(got));
    }
    ov_clear(&file);
    return samples;
}

const std::vector<unsigned char>& music(int frames)
{
    // Encoded once per frame count; map nodes never move, so returned references stay valid for
    // the rest of the process.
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

std::vector<OggPage> pagesOf(const std::vector<unsigned char>& ogg)
{
    std::vector<OggPage> pages;
    // i + 14 keeps the 8 granule bytes at offsets 6 to 13 in range.
    for (std::size_t i = 0; i + 14 <= ogg.size(); ++i) {
        if (std::memcmp(&ogg[i], "OggS", 4) == 0) {
            std::int64_t granule = 0;
            std::memcpy(&granule, &ogg[i + 6], 8);
            pages.push_back({i, granule});
        }
    }
    return pages;
}

std::size_t firstAudioPage(const std::vector<OggPage>& pages)
{
    for (std::size_t k = 0; k < pages.size(); ++k)
        if (pages[k].granule > 0)
            return k;
    return pages.size();
}

std::vector<unsigned char> withFirstAudioPageDamaged(std::vector<unsigned char> ogg)
{
    const std::vector<OggPage> pages = pagesOf(ogg);
    const std::size_t audio = firstAudioPage(pages);
    if (audio + 1 >= pages.size())
        throw std::runtime_error("test music has no page after its first audio page");
    // The flipped byte lies midway between this page's start and the next page's, for example byte
    // 6100 for pages at 4000 and 8200; no checksum is redone.
    ogg[(pages[audio].at + pages[audio + 1].at) / 2] ^= 0x10;
    return ogg;
}

std::vector<unsigned char> withNoAudioOnPages(std::vector<unsigned char> ogg, std::size_t from, std::size_t to)
{
    const std::vector<OggPage> pages = pagesOf(ogg);
    const std::size_t audio = firstAudioPage(pages);
    // from and to count pages after the first audio page, with to excluded. Each chosen page keeps
    // its header, but its body becomes 0xFF bytes under a fresh checksum.
    for (std::size_t k = audio + from; k < pages.size() && k - audio < to; ++k) {
        const std::size_t at = pages[k].at;
        const std::size_t body = at + 27 + ogg[at + 26];
        std::fill(ogg.begin() + std::ptrdiff_t(body), ogg.begin() + std::ptrdiff_t(at + pageLength(ogg, at)), 0xFF);
        setChecksum(ogg, at);
    }
    return ogg;
}

std::vector<unsigned char> withoutAudioPage(const std::vector<unsigned char>& ogg, std::size_t k)
{
    const std::vector<OggPage> pages = pagesOf(ogg);
    const std::size_t page = firstAudioPage(pages) + k;
    // The next page's start marks where the dropped page ends, so a following page is required.
    if (page + 1 >= pages.size())
        throw std::runtime_error("test music has no page after the one to leave out");
    std::vector<unsigned char> out(ogg.begin(), ogg.begin() + std::ptrdiff_t(pages[page].at));
    out.insert(out.end(), ogg.begin() + std::ptrdiff_t(pages[page + 1].at), ogg.end());
    return out;
}

std::vector<unsigned char> withLastGranule(std::vector<unsigned char> ogg, std::int64_t granule)
{
    const std::vector<OggPage> pages = pagesOf(ogg);
    if (pages.empty())
        throw std::runtime_error("test music has no page");
    std::memcpy(&ogg[pages.back().at + 6], &granule, 8);
    setChecksum(ogg, pages.back().at);
    return ogg;
}

std::size_t pageLength(const std::vector<unsigned char>& ogg, std::size_t at)
{
    // A 27-byte header, then the segment table, then the lacing values summed: segments of 255,
    // 255 and 10 give 27 + 3 + 520 = 550.
    std::size_t length = 27 + ogg[at + 26];
    for (int i = 0; i < ogg[at + 26]; ++i)
        length += ogg[at + 27 + std::size_t(i)];
    return length;
}

void setChecksum(std::vector<unsigned char>& ogg, std::size_t at)
{
    ogg_page page{};
    page.header = &ogg[at];
    page.header_len = 27 + ogg[at + 26];
    page.body = page.header + page.header_len;
    page.body_len = static_cast<long>(pageLength(ogg, at)) - page.header_len;
    // The ogg_page only points into the vector, so libogg writes the new CRC into the stored
    // header.
    ogg_page_checksum_set(&page);
}

std::vector<unsigned char> withStatedRate(std::vector<unsigned char> ogg, std::uint32_t rate)
{
    // The identification header: packet type 1, "vorbis", a 32-bit version, the channel count,
    // then the rate, little-endian; alone on the first page.
    const std::size_t body = 27 + ogg[26];
    if (ogg.size() < body + 16 || ogg[body] != 1 || std::memcmp(&ogg[body + 1], "vorbis", 6) != 0)
        throw std::runtime_error("test music does not start with its identification header");
    // Offset 12 is 1 type byte + 6 name bytes + 4 version bytes + 1 channel byte.
    for (int i = 0; i < 4; ++i)
        ogg[body + 12 + std::size_t(i)] = static_cast<unsigned char>(rate >> (8 * i));
    setChecksum(ogg, 0);
    return ogg;
}

std::vector<unsigned char> streamOfPackets(const std::vector<std::string>& packets, std::int64_t lastGranule)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 77);
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].data()));
        packet.bytes = static_cast<long>(packets[i].size());
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == packets.size();
        packet.packetno = static_cast<ogg_int64_t>(i);
        packet.granulepos = i + 1 == packets.size() ? lastGranule : 0;
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        // Flushing after each packet gives every packet its own page or pages. Only the last
        // packet carries lastGranule and the end-of-stream mark.
        while (ogg_stream_flush(&stream, &page) != 0) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    }
    ogg_stream_clear(&stream);
    return out;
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
    // The cosine of the angle between the two sample runs: 1 when b is a positive multiple of a,
    // -1 for a negated copy, and 0 when either is silent.
    return ab / std::sqrt(aa * bb);
}

} // namespace oggtest
