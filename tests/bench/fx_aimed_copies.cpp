// The swarm of aimed copies (Effect42: 300 copies of a 12-vertex dart): its render, which aims
// every copy (a placement matrix per copy), refreshes the display's positions and hands the
// mesh over for drawing, against transforming the same 3,600 vertices by one fixed matrix into
// the same array, with the same refresh and hand-over (FixedTransformRender) and alone
// (FixedTransform); also the aiming alone against the transform alone. Prints the ratios at
// the end; the render should stay within 2x of the fixed-matrix render.
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "effects/Effect42.h"
#include "platform/os/DebugOutput.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/RM_Object.h"
#include "tests/bench/BenchRenderer.h"
#include "tests/bench/RatioReporter.h"
#include "tests/support/TempDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A dart of 12 vertices along +z (file z is engine -z, file units tenths).
const char* const kDart = R"(#VRML V2.0 utf8
DEF Dart Transform { children [ Shape {
  appearance Appearance { material Material { diffuseColor 0.3 0.7 0.9 } }
  geometry IndexedFaceSet { solid FALSE
    coord Coordinate { point [ 0 0 -100, -15 0 20, 0 15 20, 15 0 20, 0 -15 20, 0 0 60,
                               -45 0 60, -15 0 40, 45 0 60, 15 0 40, 0 40 60, 0 15 40 ] }
    coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 4, -1, 0, 4, 1, -1, 1, 5, 2, -1, 2, 5, 3, -1,
                 3, 5, 4, -1, 4, 5, 1, -1, 7, 6, 5, -1, 9, 5, 8, -1, 11, 5, 10, -1 ] } } ] }
)";

TempDirectory* scratch = nullptr;

void setUp()
{
    platform::setDebugSink([](const char*, platform::TextKind) {});
    scratch = new TempDirectory();
    baseDirectory = scratch->path().c_str();
    const std::string config = "vrmlPath \"\"\nobjectPath \"\"\ntexturePath \"\"\n";
    demoConfig.parseText(config.data(), int(config.size()));
    if (std::FILE* f = std::fopen(scratch->file("dart.wrl").c_str(), "wb")) {
        std::fputs(kDart, f);
        std::fclose(f);
    }
}

// The swarm on a headless renderer, with its scene frame around each render.
struct Swarm {
    HeadlessRenderer device;
    SmartPtr<Effect42> effect;

    bool create(benchmark::State& state)
    {
        if (!bench::createRendererOrSkip(device, state))
            return false;
        RM_Object::global().setRenderer(device.get());
        effect = new Effect42(device.get());
        effect->init("dart");
        effect->target.set(0.0f, 50.0f, 0.0f);
        if (effect->getCopyCount() != 300 || effect->shape.getSize() != 12) {
            state.SkipWithError("the dart did not load");
            return false;
        }
        return true;
    }
    ~Swarm()
    {
        effect = nullptr;
        RM_Object::global().setRenderer(nullptr);
    }
};

void Effect42Render(benchmark::State& state)
{
    Swarm swarm;
    if (!swarm.create(state))
        return;
    Renderer* renderer = swarm.device.get();
    for (auto _ : state) {
        state.PauseTiming();
        renderer->beginScene();
        swarm.effect->time += 0.02;
        state.ResumeTiming();
        swarm.effect->render(nullptr, PASS_FRAME);
        state.PauseTiming();
        renderer->endScene();
        state.ResumeTiming();
    }
}

void Effect42AimOnly(benchmark::State& state)
{
    Swarm swarm;
    if (!swarm.create(state))
        return;
    for (auto _ : state) {
        swarm.effect->time += 0.02;
        swarm.effect->aimCopies();
        benchmark::DoNotOptimize(swarm.effect->mesh->vertices[0].x);
    }
}

// The baseline: the same vertices, one matrix for all copies, into the same array.
void placeAllByOneMatrix(AimedCopies& e, const Matrix& fixed)
{
    const int m = e.shape.getSize();
    Vector* out = e.mesh->vertices.getData();
    for (int j = 0; j < e.getCopyCount(); ++j)
        AimedCopies::placeCopy(e.shape.getData(), m, fixed, out + j * m);
}

Matrix fixedMatrix()
{
    Matrix fixed;
    fixed.rotationY(0.3f);
    fixed.setTranslation(10.0f, 20.0f, 30.0f);
    return fixed;
}

void FixedTransform(benchmark::State& state)
{
    Swarm swarm;
    if (!swarm.create(state))
        return;
    const Matrix fixed = fixedMatrix();
    for (auto _ : state) {
        placeAllByOneMatrix(*swarm.effect, fixed);
        benchmark::DoNotOptimize(swarm.effect->mesh->vertices[0].x);
        benchmark::ClobberMemory();
    }
}

// The baseline of the whole render: the vertices moved by one matrix, then the same position
// refresh and hand-over as the effect's render.
void FixedTransformRender(benchmark::State& state)
{
    Swarm swarm;
    if (!swarm.create(state))
        return;
    Renderer* renderer = swarm.device.get();
    const Matrix fixed = fixedMatrix();
    Mesh& mesh = *swarm.effect->mesh;
    for (auto _ : state) {
        state.PauseTiming();
        renderer->beginScene();
        state.ResumeTiming();
        renderer->setObjectTransform(Matrix(), 0);
        placeAllByOneMatrix(*swarm.effect, fixed);
        mesh.updateMeshDisplay(false, false, false, true);
        renderer->setDeferMode(2);
        mesh.renderMeshDisplay();
        renderer->setDeferMode(1);
        state.PauseTiming();
        renderer->endScene();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(Effect42Render)->Unit(benchmark::kMicrosecond);
BENCHMARK(Effect42AimOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(FixedTransform)->Unit(benchmark::kMicrosecond);
BENCHMARK(FixedTransformRender)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    setUp();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Effect42Render", "FixedTransformRender");
    reporter.printRatio("Effect42Render", "FixedTransform");
    reporter.printRatio("Effect42AimOnly", "FixedTransform");
    benchmark::Shutdown();
    delete scratch;
    return 0;
}
