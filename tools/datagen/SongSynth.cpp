// The song, section by section:
//   arrangement table - which instruments play in which bars;
//   harmony           - the chord of each bar and the bass line;
//   instruments       - kick, snare, hat, bass and chord voices, each a function of the time
//                       since its note started;
//   mix and file      - the frame function, the renderer and the encoder run.
#include "tools/datagen/SongSynth.h"

#include "platform/audio/OggEncoder.h"
#include "tools/datagen/AssetWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// --- arrangement table ---------------------------------------------------------------

enum Instrument : unsigned {
    Kick = 1,       // every beat
    KickOne = 2,    // the first beat of the bar only
    Snare = 4,      // beats 2 and 4
    Hat = 8,        // the off-beat eighths
    Bass = 16,      // eighths on the chord root
    Chords = 32,
};

struct SongPart {
    int firstBar;
    unsigned instruments;
};

// Six-bar phrases, so the sections of the recorded performance fall on phrase starts.
const SongPart arrangement[] = {
    {0, Kick | Chords},
    {4, Kick | Snare | Hat | Bass | Chords},
    {30, Kick | Hat | Bass | Chords},
    {32, Kick | Snare | Hat | Bass | Chords},
    {64, Kick | Bass | Chords},
    {66, Kick | Snare | Hat | Bass | Chords},
    {84, Kick | Snare | Bass | Chords},
    {86, KickOne | Chords},
};
// Over the last bars everything fades to silence.
constexpr int kFadeFromBar = 86;

unsigned instrumentsOf(int bar)
{
    unsigned playing = 0;
    for (const SongPart& part : arrangement) {
        if (bar >= part.firstBar)
            playing = part.instruments;
    }
    return playing;
}

// --- harmony -------------------------------------------------------------------------

// MIDI note numbers: a chord of three notes and its bass root, one chord a bar in a cycle
// of four (A minor, F, C, G).
struct Chord {
    int notes[3];
    int root;
};
const Chord progression[] = {
    {{57, 60, 64}, 33},
    {{53, 57, 60}, 29},
    {{55, 60, 64}, 36},
    {{55, 59, 62}, 31},
};

// Equal temperament from A4 = 440 Hz, tabled once: it is asked for every voice of every frame.
double frequency(int midiNote)
{
    static const std::vector<double> table = [] {
        std::vector<double> f(128);
        for (int n = 0; n < 128; ++n)
            f[static_cast<std::size_t>(n)] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        return f;
    }();
    return table[static_cast<std::size_t>(midiNote & 127)];
}

const Chord& chordOf(int bar)
{
    return progression[bar % 4];
}

// --- instruments ---------------------------------------------------------------------

constexpr double kTwoPi = 2.0 * M_PI;

// White noise as a pure function of the frame number.
double noiseAt(std::int64_t n)
{
    std::uint64_t x = static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return static_cast<double>(x >> 11) / double(1ull << 52) - 1.0;
}

// A falling sine: 130 Hz sweeping down to 50 Hz.
double kick(double t)
{
    if (t >= 0.45)
        return 0.0;
    const double phase = kTwoPi * (50.0 * t + (130.0 - 50.0) / 25.0 * (1.0 - std::exp(-25.0 * t)));
    return 0.55 * std::sin(phase) * std::exp(-6.0 * t);
}

double snare(double t, std::int64_t n)
{
    if (t >= 0.3)
        return 0.0;
    return 0.22 * noiseAt(n) * std::exp(-14.0 * t) + 0.12 * std::sin(kTwoPi * 190.0 * t) * std::exp(-20.0 * t);
}

// Differenced noise: the high end only.
double hat(double t, std::int64_t n)
{
    if (t >= 0.1)
        return 0.0;
    return 0.06 * (noiseAt(n) - noiseAt(n - 1)) * std::exp(-45.0 * t);
}

// A soft saw of four partials with a short gate.
double bass(double t, double f)
{
    constexpr double kGate = 0.2;
    constexpr double kRelease = 0.03;
    if (t >= kGate + kRelease)
        return 0.0;
    double level = std::min(1.0, t / 0.005) * std::exp(-3.0 * t);
    if (t > kGate)
        level *= 1.0 - (t - kGate) / kRelease;
    // Partials k = 1..4 by the recurrence sin((k+1)x) = 2 cos x sin(kx) - sin((k-1)x).
    const double x = kTwoPi * f * t;
    const double s1 = std::sin(x);
    const double twoCos = 2.0 * std::cos(x);
    const double s2 = twoCos * s1;
    const double s3 = twoCos * s2 - s1;
    const double s4 = twoCos * s3 - s2;
    return 0.2 * level * (s1 + s2 / 2 + s3 / 3 + s4 / 4);
}

// The chord's loudness: swelling in, held to the end of the bar.
double chordLevel(double t, double barSeconds)
{
    const double attack = std::min(1.0, t / 0.08);
    const double tail = std::min(1.0, (barSeconds - t) / 0.03);
    return 0.07 * attack * tail * (0.6 + 0.4 * std::exp(-1.5 * t));
}

// One chord voice: a tone and its octave (sin 2x = 2 sin x cos x).
double chordVoice(double t, double f)
{
    const double x = kTwoPi * f * t;
    const double s = std::sin(x);
    return s + 0.6 * s * std::cos(x);
}

} // namespace

// --- mix and file ----------------------------------------------------------------------

void SongSynth::frame(std::int64_t n, float& left, float& right)
{
    left = right = 0.0f;
    if (n < 0 || n >= kTotalFrames)
        return;
    const int bar = static_cast<int>(n / kFramesPerBar);
    const std::int64_t inBar = n % kFramesPerBar;
    const int beat = static_cast<int>(inBar / kFramesPerBeat);
    const double sinceBeat = double(inBar % kFramesPerBeat) / kSampleRate;
    const int eighth = static_cast<int>(inBar / (kFramesPerBeat / 2));
    const double sinceEighth = double(inBar % (kFramesPerBeat / 2)) / kSampleRate;
    const double sinceBar = double(inBar) / kSampleRate;
    const unsigned playing = instrumentsOf(bar);
    const Chord& chord = chordOf(bar);

    double centre = 0.0;
    double l = 0.0;
    double r = 0.0;
    if ((playing & Kick) || ((playing & KickOne) && beat == 0))
        centre += kick(sinceBeat);
    if ((playing & Snare) && (beat == 1 || beat == 3))
        centre += snare(sinceBeat, n);
    if ((playing & Hat) && eighth % 2 == 1) {
        const double h = hat(sinceEighth, n);
        l += 0.7 * h;
        r += 1.0 * h;
    }
    if (playing & Bass)
        centre += bass(sinceEighth, frequency(chord.root + (eighth % 2 == 1 ? 12 : 0)));
    if (playing & Chords) {
        const double level = chordLevel(sinceBar, secondsPerBar());
        for (int v = 0; v < 3; ++v) {
            const double f = frequency(chord.notes[v]);
            // A slight detune apart widens the chord.
            l += level * chordVoice(sinceBar, f * 0.998);
            r += level * chordVoice(sinceBar, f * 1.002);
        }
    }
    double master = 0.8;
    if (bar >= kFadeFromBar)
        master *= 1.0 - double(n - std::int64_t(kFadeFromBar) * kFramesPerBar) / double(kTotalFrames - std::int64_t(kFadeFromBar) * kFramesPerBar);
    left = static_cast<float>(std::max(-1.0, std::min(1.0, master * (centre + l))));
    right = static_cast<float>(std::max(-1.0, std::min(1.0, master * (centre + r))));
}

void SongSynth::render(std::int64_t first, std::size_t count, float* interleaved)
{
    for (std::size_t i = 0; i < count; ++i)
        frame(first + static_cast<std::int64_t>(i), interleaved[2 * i], interleaved[2 * i + 1]);
}

namespace {

// The song's encoding at any rate: a moderate quality, small and quick to encode, clearly good
// enough to play to.
platform::OggEncoder::Settings songSettings(long rate, int channels)
{
    return platform::OggEncoder::Settings{channels, rate, 0.3f, 0x5EED};
}

} // namespace

std::vector<unsigned char> SongSynth::encode(std::int64_t frames)
{
    platform::OggEncoder encoder(songSettings(kSampleRate, kChannels));
    if (!encoder.isOpen())
        return {};
    constexpr std::size_t kChunk = kFramesPerBeat;
    std::vector<float> samples(kChunk * kChannels);
    for (std::int64_t first = 0; first < frames; first += static_cast<std::int64_t>(kChunk)) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(kChunk), frames - first));
        render(first, n, samples.data());
        if (!encoder.write(samples.data(), n))
            return {};
    }
    return encoder.finish();
}

std::vector<unsigned char> SongSynth::encodeAt(double seconds, long rate, int channels)
{
    platform::OggEncoder encoder(songSettings(rate, channels));
    if (!encoder.isOpen() || rate <= 0 || (channels != 1 && channels != 2))
        return {};
    const std::int64_t frames = static_cast<std::int64_t>(std::llround(seconds * double(rate)));
    std::vector<float> samples(static_cast<std::size_t>(rate) * static_cast<std::size_t>(channels));
    for (std::int64_t first = 0; first < frames; first += rate) {
        const std::int64_t n = std::min<std::int64_t>(rate, frames - first);
        for (std::int64_t i = 0; i < n; ++i) {
            float left = 0.0f;
            float right = 0.0f;
            frame((first + i) * kSampleRate / rate, left, right);
            if (channels == 1) {
                samples[static_cast<std::size_t>(i)] = 0.5f * (left + right);
            } else {
                samples[static_cast<std::size_t>(2 * i)] = left;
                samples[static_cast<std::size_t>(2 * i + 1)] = right;
            }
        }
        if (!encoder.write(samples.data(), static_cast<std::size_t>(n)))
            return {};
    }
    return encoder.finish();
}

bool writeMusic(const AssetEntry&, AssetWriter& out)
{
    const std::vector<unsigned char> bytes = SongSynth::encode();
    return !bytes.empty() && out.writeBytes(bytes.data(), bytes.size());
}
