// The terrain's height update (Effect14::updateHeights: 71 x 71 = 5041 samples, each three
// chained look-ups in the integer sine and tangent tables) against what the tables replace:
// 5041 x 3 std::sin calls, timed in the same run. Prints updateHeights / sines; below 1 the
// tables pay off. The camera moves and the time advances between updates, so no two runs
// sample the same phases and offsets.

#include "core/Matrix.h"
#include "effects/Effect14.h"
#include "tests/bench/RatioReporter.h"
#include "tests/support/HeadlessRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kSamples = 71 * 71;

std::unique_ptr<HeadlessRenderer> headless;

void UpdateHeights(benchmark::State& state)
{
    if (!headless || !headless->get()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Renderer* renderer = headless->get();
    // Only the tables and the heights: init would also build the mesh and load a picture.
    SmartPtr<Effect14> terrain = new Effect14(renderer);
    terrain->heights.setSize(kSamples);
    float x = 0.0f;
    for (auto _ : state) {
        x += 13.0f;
        renderer->setViewTransform(Matrix(Vector(x, 0.0f, -0.5f * x)));
        terrain->time += 0.02;
        terrain->updateHeights();
        benchmark::DoNotOptimize(terrain->heights[kSamples / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void ThreeSinesPerSample(benchmark::State& state)
{
    float phase = 0.0f;
    for (auto _ : state) {
        phase += 0.02f;
        float sum = 0.0f;
        for (int j = 0; j < 71; ++j)
            for (int i = 0; i < 71; ++i) {
                const float u = float(i) / 71.0f + phase, v = float(j) / 71.0f - phase;
                sum += std::sin(17.0f * v + phase) + std::sin(3.0f * u + 7.0f * phase) + std::sin(5.0f * u + phase);
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

} // namespace

BENCHMARK(UpdateHeights)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSinesPerSample)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    headless = std::make_unique<HeadlessRenderer>();
    if (!headless->create(64, 48))
        headless.reset();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("UpdateHeights", "ThreeSinesPerSample");
    benchmark::Shutdown();
    headless.reset();
    return 0;
}
