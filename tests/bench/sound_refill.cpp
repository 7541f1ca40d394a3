#include "app/SoundSystem.h"
#include "tests/support/OggTestMusic.h"

#include <benchmark/benchmark.h>

// A seek decodes a whole second into the buffer under the sound lock: the longest the refill
// thread can be held up, and the longest a seek from the remix mode keeps the main thread.
static void BM_SeekAndRefillOneSecond(benchmark::State& state)
{
    SoundSystem sound;
    sound.setUseDevice(false);
    sound.selectDriver(1);
    sound.init(nullptr);
    const auto& bytes = oggtest::music(20 * 44100);
    sound.setMusicData(bytes.data(), bytes.size());
    sound.play();
    std::int64_t frame = 0;
    for (auto _ : state) {
        sound.setPosition(frame);
        frame = (frame + 3 * 44100 + 17) % (15 * 44100);
    }
    state.SetItemsProcessed(state.iterations() * 44100);
    sound.shutdown();
}
BENCHMARK(BM_SeekAndRefillOneSecond)->Unit(benchmark::kMillisecond);

static void BM_SilenceFill(benchmark::State& state)
{
    // With no music a seek still rewrites the buffer with silence: the floor of the above.
    SoundSystem sound;
    sound.setUseDevice(false);
    sound.selectDriver(1);
    sound.init(nullptr);
    for (auto _ : state)
        sound.setPosition(0);
    sound.shutdown();
}
BENCHMARK(BM_SilenceFill)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
