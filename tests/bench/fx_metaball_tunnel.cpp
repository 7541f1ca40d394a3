// The metaball surface's per-frame rebuild against sampling its whole lattice, and the spike
// tunnel's init.
//
// BM_MetaballRebuild: each round moves the ten balls by one 25 fps frame (update), builds the
// surface (buildSurface) and makes its new dynamic display (createMeshDisplay, finished on the
// device); the baseline in the same round samples the field at every one of the 29,791 points
// of the 31^3 lattice once. "ratio" is rebuild / baseline, "frame_share_pct" the rebuild's part
// of a 40 ms frame, "build_ms" the surface alone without its display. Surface tracking keeps
// the rebuild well under one full sampling.
// BM_TunnelInit: Effect23::init (20,000 flight steps, 1500 spikes, normals, a static display
// of 90,000 vertices).

#include "core/FileIO.h"
#include "core/Image.h"
#include "core/IniFile.h"
#include "effects/Effect23.h"
#include "effects/Effect9.h"
#include "platform/gfx/Device.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/bench/BenchRenderer.h"
#include "tests/support/RendererTestAccess.h"
#include "tests/support/TempDirectory.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// The two pictures the effects load, grey, in a texture folder of the run's own, read through a
// texture manager on the bench's renderer.
class BenchTextures {
public:
    explicit BenchTextures(Renderer* renderer)
    {
        savedBase = baseDirectory;
        baseDirectory = folder.path().c_str();
        const std::string config = "texturePath \"\"";
        demoConfig.clear();
        demoConfig.parseText(config.data(), int(config.size()));
        for (const char* name : {"metaballs_bump", "spikes"}) {
            Image image;
            image.allocate(256, 256);
            image.fill(0xFF808080u);
            image.saveJPG((folder.path() + name).c_str(), 90);
        }
        previous = RM_Texture::setGlobal(&textures);
        textures.setContext(renderer);
    }
    ~BenchTextures()
    {
        textures.clear();
        RM_Texture::setGlobal(previous);
        demoConfig.clear();
        baseDirectory = savedBase;
    }

private:
    TempDirectory folder;
    RM_Texture textures;
    RM_Texture* previous = nullptr;
    String savedBase;
};

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The field at every one of the 31^3 lattice points, the work a build without surface
// tracking would do.
void sampleWholeLattice(Effect9& effect)
{
    const int nx = effect.cellCount[0], ny = effect.cellCount[1], nz = effect.cellCount[2];
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                effect.sampleField(i, j, k);
    benchmark::DoNotOptimize(effect.fieldValue.getData());
}

void BM_MetaballRebuild(benchmark::State& state)
{
    HeadlessRenderer device;
    if (!bench::createRendererOrSkip(device, state))
        return;
    Renderer* renderer = device.get();
    BenchTextures textures(renderer);
    SmartPtr<Effect9> effect = new Effect9(renderer);
    effect->init();
    double rebuild = 0.0, build = 0.0, lattice = 0.0;
    int64_t rounds = 0, vertices = 0, sampledPoints = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        effect->update(0.04);
        effect->buildSurface();
        build += secondsSince(t0);
        for (int flag : effect->sampled)
            sampledPoints += flag;
        effect->mesh->createMeshDisplay(renderer, true);
        RendererTestAccess::device(renderer)->finish();
        rebuild += secondsSince(t0);
        vertices += effect->vertexCount;

        t0 = std::chrono::steady_clock::now();
        sampleWholeLattice(*effect);
        lattice += secondsSince(t0);
        ++rounds;
    }
    const double n = double(rounds);
    state.counters["rebuild_ms"] = rebuild / n * 1000.0;
    state.counters["build_ms"] = build / n * 1000.0;
    state.counters["lattice_ms"] = lattice / n * 1000.0;
    state.counters["ratio"] = rebuild / lattice;
    state.counters["frame_share_pct"] = rebuild / n / 0.040 * 100.0;
    state.counters["vertices"] = double(vertices) / n;
    state.counters["points_sampled"] = double(sampledPoints) / n;
}

void BM_TunnelInit(benchmark::State& state)
{
    HeadlessRenderer device;
    if (!bench::createRendererOrSkip(device, state))
        return;
    BenchTextures textures(device.get());
    for (auto _ : state) {
        SmartPtr<Effect23> tunnel = new Effect23(device.get());
        tunnel->init();
        RendererTestAccess::device(device.get())->finish();
        benchmark::DoNotOptimize(tunnel->spikes->getVertexCount());
    }
}

} // namespace

BENCHMARK(BM_MetaballRebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TunnelInit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
