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
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBeatsPerMinute = 120;
    static constexpr int kFramesPerBeat = kSampleRate * 60 / kBeatsPerMinute;
    static constexpr int kBeatsPerBar = 4;
    static constexpr int kFramesPerBar = kFramesPerBeat * kBeatsPerBar;
    static constexpr int kBars = 90;
    static constexpr std::int64_t kTotalFrames = std::int64_t(kFramesPerBar) * kBars;

    static constexpr double secondsPerBeat() { return 60.0 / kBeatsPerMinute; }
    static constexpr double secondsPerBar() { return secondsPerBeat() * kBeatsPerBar; }
    static constexpr double lengthSeconds() { return double(kTotalFrames) / kSampleRate; }

    // Frames [first, first + count) as interleaved stereo in -1..1; silence past the end.
    static void render(std::int64_t first, std::size_t count, float* interleaved);
    // One frame, left and right.
    static void frame(std::int64_t n, float& left, float& right);
    // The first frames of the piece (all of it by default) as an Ogg Vorbis stream; empty
    // when the encoder fails.
    static std::vector<unsigned char> encode(std::int64_t frames = kTotalFrames);
    // The piece's first seconds at another rate (each frame the piece's nearest one) with one
    // channel (the two sides' mean) or two: music files as users bring them, for the tests.
    static std::vector<unsigned char> encodeAt(double seconds, long rate, int channels);
};

// The music file: the whole piece through the platform's Ogg Vorbis encoder.
bool writeMusic(const AssetEntry& entry, AssetWriter& out);
