#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AssetEntry;
class AssetWriter;

// The stand-in music: a procedural piece in 4/4 at 120 beats a minute, 90 bars (three
// minutes) of synthesized drums, bass and chords, 44,100 Hz stereo. Every sample is a pure
// function of its frame number, so any stretch renders the same however the piece is cut
// into pieces.
class SongSynth {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;
    static constexpr int beatsPerMinute = 120;
    static constexpr int framesPerBeat = sampleRate * 60 / beatsPerMinute;
    static constexpr int beatsPerBar = 4;
    static constexpr int framesPerBar = framesPerBeat * beatsPerBar;
    static constexpr int bars = 90;
    static constexpr std::int64_t totalFrames = std::int64_t(framesPerBar) * bars;

    static constexpr double secondsPerBeat() { return 60.0 / beatsPerMinute; }
    static constexpr double secondsPerBar() { return secondsPerBeat() * beatsPerBar; }
    static constexpr double lengthSeconds() { return double(totalFrames) / sampleRate; }

    // Frames [first, first + count) as interleaved stereo in -1..1; silence past the end.
    static void render(std::int64_t first, std::size_t count, float* interleaved);
    // One frame, left and right.
    static void frame(std::int64_t n, float& left, float& right);
    // The first frames of the piece (all of it by default) as an Ogg Vorbis stream; empty
    // when the encoder fails.
    static std::vector<unsigned char> encode(std::int64_t frames = totalFrames);
};

// The music file: the whole piece through the platform's Ogg Vorbis encoder.
bool writeMusic(const AssetEntry& entry, AssetWriter& out);
