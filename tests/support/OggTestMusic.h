#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Test music made here: a generated stereo signal at 44,100 Hz encoded by the platform's
// Ogg Vorbis encoder, and the reference decode of those bytes through libvorbisfile.
namespace oggtest {

// A tone whose pitch glides, so that any two stretches differ (a wrong offset correlates badly).
std::vector<std::int16_t> makeSignal(int frames);
std::vector<unsigned char> encode(const std::vector<std::int16_t>& interleaved);
// Decodes the whole stream as 16-bit interleaved stereo.
std::vector<std::int16_t> decode(const std::vector<unsigned char>& ogg);
// The same kind of tone at any rate, mono or stereo, as a function of time (its phase in
// closed form): at two rates the same second holds the same sound. Mono is the left side.
std::vector<std::int16_t> makeToneAt(int frames, long rate, int channels);
// Encoded at that rate and channel count; the serial number marks the stream's pages (two
// streams joined into one file need two).
std::vector<unsigned char> encodeAt(const std::vector<std::int16_t>& interleaved, long rate, int channels,
                                    int serialNumber = 4321);

// A page of a stream: where it starts, and the frame its audio ends at (its granule position).
struct OggPage {
    std::size_t at;
    std::int64_t granule;
};
std::vector<OggPage> pagesOf(const std::vector<unsigned char>& ogg);
// The bytes of the page that starts at `at`, its header included.
std::size_t pageLength(const std::vector<unsigned char>& ogg, std::size_t at);
// Sets the checksum of the page that starts at `at` anew, after a change to it.
void setChecksum(std::vector<unsigned char>& ogg, std::size_t at);
// The first page that holds audio (the headers' pages stand at frame 0); pages.size() if none.
std::size_t firstAudioPage(const std::vector<OggPage>& pages);
// The stream with one bit flipped in the middle of its first audio page, which then fails its
// checksum.
std::vector<unsigned char> withFirstAudioPageDamaged(std::vector<unsigned char> ogg);
// The stream with no audio packet on its audio pages from..to-1 (0: the first audio page):
// every byte of them 0xFF, and a packet whose first bit is set is a header, which the decoder
// passes over. Their granule positions and page numbers stay, their checksums are set anew.
std::vector<unsigned char> withNoAudioOnPages(std::vector<unsigned char> ogg, std::size_t from,
                                              std::size_t to = SIZE_MAX);
// The stream without its audio page k (0: the first): a gap there.
std::vector<unsigned char> withoutAudioPage(const std::vector<unsigned char>& ogg, std::size_t k);
// The stream with the granule position its last page states set to granule (the page's
// checksum set anew).
std::vector<unsigned char> withLastGranule(std::vector<unsigned char> ogg, std::int64_t granule);
// The stream with the sample rate its identification header states set to rate (the page's
// checksum set anew).
std::vector<unsigned char> withStatedRate(std::vector<unsigned char> ogg, std::uint32_t rate);
// A stream of packets, each on a page of its own, the first marked as the stream's start:
// the header packets of another codec. lastGranule is the granule position of the last page
// (0: the stream holds headers only).
std::vector<unsigned char> streamOfPackets(const std::vector<std::string>& packets, std::int64_t lastGranule = 0);

// The music cached per length, encoded once per process.
const std::vector<unsigned char>& music(int frames);
const std::vector<std::int16_t>& decodedMusic(int frames);

// Normalised correlation of two equally long sample runs (1 for identical shapes).
double correlation(const std::int16_t* a, const std::int16_t* b, std::size_t count);

} // namespace oggtest
