#pragma once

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
// Encoded at that rate and channel count.
std::vector<unsigned char> encodeAt(const std::vector<std::int16_t>& interleaved, long rate, int channels);

// The music cached per length, encoded once per process.
const std::vector<unsigned char>& music(int frames);
const std::vector<std::int16_t>& decodedMusic(int frames);

// Normalised correlation of two equally long sample runs (1 for identical shapes).
double correlation(const std::int16_t* a, const std::int16_t* b, std::size_t count);

} // namespace oggtest
