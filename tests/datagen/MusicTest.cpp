/*
 * Decodes the built music through the platform's Ogg decoder and checks its rate, channels and
 * exact length. It also checks that its loudness repeats with the beat and that it is neither
 * silent nor clipped. energyEnvelope turns samples into mean-square windows, and autocorrelation
 * looks for their period. SongSynth tests check that encoding gives the same bytes every time and
 * the exact frame count, and that rendering a stretch in one piece matches rendering it frame by
 * frame.
 */
#include "tests/datagen/DataSetFixture.h"

#include "platform/audio/OggDecoder.h"
#include "tools/datagen/SongSynth.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// frames divides the interleaved samples by the channel count and gives 0 while the channel count
// is unknown.
struct DecodedMusic {
    bool opened = false;
    int channels = 0;
    long rate = 0;
    std::vector<std::int16_t> samples;
    std::int64_t frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
};

// The whole music file through the platform's decoder (the one the player uses), decoded
// once for all tests.
const DecodedMusic& decodedMusic(const std::string& path)
{
    // The static is filled from the first call's path only; later calls get the same result
    // whatever path they pass, and every caller here passes the built music path.
    static const DecodedMusic result = [&] {
        DecodedMusic music;
        const std::string bytes = readWholeFile(path);
        platform::OggDecoder decoder;
        // A failed open leaves opened false, which each test asserts on before using the samples.
        music.opened = decoder.open(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        music.channels = decoder.getChannels();
        music.rate = decoder.getRate();
        unsigned char chunk[16384];
        for (long got; (got = decoder.read(chunk, sizeof chunk)) > 0;) {
            const std::size_t at = music.samples.size();
            // read returns bytes, two per 16-bit sample, so got / 2 samples are appended.
            music.samples.resize(at + std::size_t(got) / 2);
            std::memcpy(music.samples.data() + at, chunk, std::size_t(got));
        }
        return music;
    }();
    return result;
}

// Mean square of both channels per window of the given number of frames.
std::vector<double> energyEnvelope(const std::vector<std::int16_t>& stereo, int window)
{
    // The samples are interleaved stereo, so a window of n frames spans 2n samples; integer
    // division drops a partial window at the end.
    std::vector<double> energy(stereo.size() / 2 / static_cast<std::size_t>(window));
    for (std::size_t w = 0; w < energy.size(); ++w) {
        double sum = 0;
        for (std::size_t i = w * window * 2; i < (w + 1) * window * 2; ++i)
            sum += double(stereo[i]) * stereo[i];
        // For example, a 441-frame window averages 882 squared samples.
        energy[w] = sum / (2.0 * window);
    }
    return energy;
}

// Normalised autocorrelation of the envelope (mean removed) at a lag in windows.
double autocorrelation(const std::vector<double>& e, std::size_t lag)
{
    // The mean is removed first. The numerator has only e.size() - lag pairs, but the norm sums
    // over every window, so the result is 1 at lag 0 and shrinks as the lag grows.
    const double mean = std::accumulate(e.begin(), e.end(), 0.0) / e.size();
    double sum = 0;
    double norm = 0;
    for (std::size_t i = 0; i + lag < e.size(); ++i)
        sum += (e[i] - mean) * (e[i + lag] - mean);
    for (double v : e)
        norm += (v - mean) * (v - mean);
    return sum / norm;
}

} // namespace

class MusicFile : public DataSetFixture {};

TEST_F(MusicFile, DecodesToThreeMinutesOfStereoAt44100)
{
    const auto& music = decodedMusic(builtPath("music", "music", "ogg"));
    ASSERT_TRUE(music.opened);
    EXPECT_EQ(music.rate, 44100);
    EXPECT_EQ(music.channels, 2);
    EXPECT_EQ(music.frames(), SongSynth::kTotalFrames);
    EXPECT_DOUBLE_EQ(SongSynth::lengthSeconds(), 180.0);
}

TEST_F(MusicFile, ItsLoudnessPulsesOnTheBeat)
{
    const auto& music = decodedMusic(builtPath("music", "music", "ogg"));
    ASSERT_TRUE(music.opened);
    // 10 ms windows; the beat at 120 a minute is 50 windows.
    const std::vector<double> energy = energyEnvelope(music.samples, 441);
    std::size_t best = 0;
    double bestValue = -1.0;
    // Lags of 20 to 80 windows are 200 to 800 ms. The strict greater-than keeps the first lag on a
    // tie.
    for (std::size_t lag = 20; lag <= 80; ++lag) {
        const double r = autocorrelation(energy, lag);
        if (r > bestValue) {
            bestValue = r;
            best = lag;
        }
    }
    EXPECT_EQ(best, 50u) << "strongest period " << best * 10 << " ms";
    EXPECT_GT(bestValue, 0.5);
    // Between the beats the envelope does not repeat.
    EXPECT_LT(autocorrelation(energy, 37), bestValue / 2);
}

TEST_F(MusicFile, IsNeitherSilentNorClippedAnywhereItPlays)
{
    const auto& music = decodedMusic(builtPath("music", "music", "ogg"));
    ASSERT_TRUE(music.opened);
    const std::vector<double> perBeat = energyEnvelope(music.samples, SongSynth::kFramesPerBeat);
    // Every beat before the final fade carries sound.
    const std::size_t beforeFade = 86 * SongSynth::kBeatsPerBar;
    for (std::size_t b = 0; b < beforeFade; ++b)
        ASSERT_GT(std::sqrt(perBeat[b]), 1000.0) << "beat " << b;
    int clipped = 0;
    for (std::int16_t s : music.samples)
        clipped += (s == 32767 || s == -32768);
    EXPECT_LT(clipped, 100);
}

TEST(SongSynthTest, EncodingGivesTheSameBytesEveryTimeAndTheExactLength)
{
    // Two bars plus 123 frames, so the length does not end on a bar and must still decode exactly.
    const std::int64_t frames = 2 * SongSynth::kFramesPerBar + 123;
    const std::vector<unsigned char> first = SongSynth::encode(frames);
    const std::vector<unsigned char> second = SongSynth::encode(frames);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
    platform::OggDecoder decoder;
    ASSERT_TRUE(decoder.open(first.data(), first.size()));
    std::int64_t decoded = 0;
    unsigned char chunk[16384];
    for (long got; (got = decoder.read(chunk, sizeof chunk)) > 0;)
        decoded += got / 4;
    EXPECT_EQ(decoded, frames);
}

TEST(SongSynthTest, AnyStretchRendersTheSameHoweverItIsCut)
{
    // Frames rendered in one piece equal those rendered frame by frame, anywhere in the song
    // and past its end (silence).
    for (std::int64_t first : {std::int64_t(0), std::int64_t(SongSynth::kFramesPerBar * 37 - 5), SongSynth::kTotalFrames - 3}) {
        // Room for 64 interleaved left/right frames.
        std::vector<float> piece(2 * 64);
        SongSynth::render(first, 64, piece.data());
        for (int i = 0; i < 64; ++i) {
            float l, r;
            SongSynth::frame(first + i, l, r);
            ASSERT_EQ(piece[2 * i], l);
            ASSERT_EQ(piece[2 * i + 1], r);
            // The last start, three frames before the end, takes 3 frames inside the song and 61
            // past it, where left must be silent.
            if (first + i >= SongSynth::kTotalFrames) {
                ASSERT_EQ(l, 0.0f);
            }
        }
    }
}
