// What one pass-1 render of Effect36Object costs (1000 trails: 1000 heads, 14,000 rope links
// stepped, 16,000 vertices written, one line draw handed to the device) against its
// fillVertices alone (the same 16,000 vertices written into the dynamic buffer), in the same run
// on a 320 x 240 headless target. Both time the call only: the scene around it is begun before
// and ended and finished on the device after, untimed.
// For scale: the rope step and the heads alone (no device work), and a whole finished frame of
// the pass-1 render (the software rasteriser drawing the 15,000 lines).
// The run ends with the ratios.

#include "effects/Effect36Object.h"
#include "platform/gfx/Device.h"
#include "platform/os/DebugOutput.h"
#include "render/RenderPass.h"
#include "tests/bench/RatioReporter.h"
#include "tests/support/HeadlessRenderer.h"
#include "tests/support/RendererTestAccess.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

HeadlessRenderer* device = nullptr;

// A scene begun with a camera looking at the sphere of heads.
void beginScene()
{
    Renderer* renderer = device->get();
    renderer->beginScene();
    renderer->setFrustum(Frustum(-0.5f, -0.375f, 0.5f, 0.375f, 1.0f, 5000.0f, false));
    Matrix camera;
    camera.lookAt(Vector(0.0f, 0.0f, -1500.0f), Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f));
    renderer->setViewTransform(camera);
}

void endScene()
{
    device->get()->endScene();
    RendererTestAccess::device(device->get())->finish();
}

// Times `call` alone, once per iteration, inside a scene begun and finished untimed.
template <class Call>
void timeInScene(benchmark::State& state, Effect36Object& trails, Call call)
{
    for (auto _ : state) {
        state.PauseTiming();
        trails.time += 0.016f;
        beginScene();
        state.ResumeTiming();
        call();
        state.PauseTiming();
        endScene();
        state.ResumeTiming();
    }
}

void RenderPass1(benchmark::State& state)
{
    SmartPtr<Effect36Object> trails = new Effect36Object(device->get(), 1000, 15);
    timeInScene(state, *trails, [&] { trails->render(nullptr, PASS_FRAME); });
}

void FillVertices(benchmark::State& state)
{
    SmartPtr<Effect36Object> trails = new Effect36Object(device->get(), 1000, 15);
    timeInScene(state, *trails, [&] { trails->fillVertices(); });
}

void MoveTrails(benchmark::State& state)
{
    SmartPtr<Effect36Object> trails = new Effect36Object(device->get(), 1000, 15);
    for (auto _ : state) {
        trails->time += 0.016f;
        trails->moveTrails();
        benchmark::DoNotOptimize(trails->trails[999][15].x);
    }
}

void HeadPositions(benchmark::State& state)
{
    float time = 0.0f;
    for (auto _ : state) {
        time += 0.016f;
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(Effect36Object::headPosition(i, time));
    }
}

void RenderPass1Frame(benchmark::State& state)
{
    SmartPtr<Effect36Object> trails = new Effect36Object(device->get(), 1000, 15);
    for (auto _ : state) {
        trails->time += 0.016f;
        beginScene();
        trails->render(nullptr, PASS_FRAME);
        endScene();
    }
}

} // namespace

BENCHMARK(RenderPass1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(FillVertices)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(MoveTrails)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(HeadPositions)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(RenderPass1Frame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    platform::setDebugSink([](const char*, platform::TextKind) {});
    device = new HeadlessRenderer();
    if (!device->create(320, 240)) {
        std::printf("no OpenGL context\n");
        delete device;
        return 0;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("RenderPass1", "FillVertices");
    reporter.printRatio("MoveTrails", "FillVertices");
    reporter.printRatio("HeadPositions", "FillVertices");
    benchmark::Shutdown();
    delete device;
    return 0;
}
