// What the stencil shadows cost a frame on a 640 x 480 headless target with a stencil buffer:
// a closed 5,000-triangle ball casting onto a wall under one point light that circles it, the
// volume built from the silhouette and counted, and the darkening drawn; against the same
// frame (wall and ball) without shadows, measured in the same run. Runs of the two kinds of
// frame take turns, each frame finished on the device. "ratio" is the shadowed frame's time
// over the plain one's; "shadow_ms" what the shadows add.

#include "core/MathHelpers.h"
#include "platform/gfx/Device.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/passes/Shadow.h"
#include "tests/bench/BenchRenderer.h"
#include "tests/support/RendererTestAccess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRun = 8;
constexpr int kSlices = 50;
constexpr int kRings = 50;

// A closed ball of radius r: a pole at each end and kRings rings of kSlices vertices between,
// 2 x kSlices x (kRings - 1) bands + 2 x kSlices pole triangles = 5,000, all corners shared.
void ball(Mesh& mesh, float r)
{
    const int rings = kRings;
    mesh.setMaterialCount(1);
    mesh.addVertices(2 + rings * kSlices, true);
    mesh.getVertex(0).set(0.0f, r, 0.0f);
    mesh.getVertex(1).set(0.0f, -r, 0.0f);
    for (int i = 0; i < rings; ++i) {
        const float theta = 3.14159265f * float(i + 1) / float(rings + 1);
        for (int j = 0; j < kSlices; ++j) {
            const float phi = 6.2831853f * float(j) / float(kSlices);
            mesh.getVertex(2 + i * kSlices + j)
                .set(r * std::sin(theta) * std::cos(phi), r * std::cos(theta), r * std::sin(theta) * std::sin(phi));
        }
    }
    const auto at = [](int ring, int slice) { return 2 + ring * kSlices + (slice % kSlices); };
    mesh.addTriangles(2 * kSlices * rings, true);
    int t = 0;
    for (int j = 0; j < kSlices; ++j) {
        mesh.getTriangle(t++).setVertices(0, at(0, j + 1), at(0, j)).setMaterial(0);
        mesh.getTriangle(t++).setVertices(1, at(rings - 1, j), at(rings - 1, j + 1)).setMaterial(0);
    }
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < kSlices; ++j) {
            mesh.getTriangle(t++).setVertices(at(i, j), at(i, j + 1), at(i + 1, j + 1)).setMaterial(0);
            mesh.getTriangle(t++).setVertices(at(i, j), at(i + 1, j + 1), at(i + 1, j)).setMaterial(0);
        }
    mesh.addColors(1, true);
    mesh.getColor(0).set(0.8f, 0.2f, 0.1f, 1.0f);
}

class ShadowScene {
public:
    explicit ShadowScene(Renderer* owner) : renderer(owner)
    {
        caster = new Mesh();
        ball(*caster, 1.0f);
        caster->createMeshDisplay(renderer, false);
        wall = new Mesh();
        wall->setMaterialCount(1);
        wall->addVertices(4, true);
        wall->getVertex(0).set(-20.0f, -20.0f, 6.0f);
        wall->getVertex(1).set(20.0f, -20.0f, 6.0f);
        wall->getVertex(2).set(20.0f, 20.0f, 6.0f);
        wall->getVertex(3).set(-20.0f, 20.0f, 6.0f);
        wall->addTriangles(2, true);
        wall->getTriangle(0).setVertices(0, 1, 2).setMaterial(0);
        wall->getTriangle(1).setVertices(0, 2, 3).setMaterial(0);
        wall->createMeshDisplay(renderer, false);
        shadow = new Shadow(renderer);
    }

    // Seconds for one finished frame; the light moves a step every frame.
    double frame(bool withShadows)
    {
        const auto t0 = std::chrono::steady_clock::now();
        angle += 0.05f;
        renderer->beginScene();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
        renderer->setFrustum(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false));
        Matrix camera;
        camera.setTranslation(0.0f, 0.0f, -5.0f);
        renderer->setViewTransform(camera);
        renderer->setTexture(0, nullptr);
        renderer->setObjectTransform(Matrix(), 0);
        wall->renderMeshDisplay();
        caster->renderMeshDisplay();
        if (withShadows) {
            shadow->addCaster(caster, Vector(3.0f * std::cos(angle), 3.0f * std::sin(angle), -4.0f), 30.0f);
            shadow->render();
        }
        renderer->endScene();
        renderer->present();
        RendererTestAccess::device(renderer)->finish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    int volumeFaces() const { return shadow->getVolumeFaces(); }

private:
    Renderer* renderer;
    SmartPtr<Mesh> caster;
    SmartPtr<Mesh> wall;
    SmartPtr<Shadow> shadow;
    float angle = 0.0f;
};

void BM_ShadowVolumes(benchmark::State& state)
{
    HeadlessRenderer device;
    if (!bench::createRendererOrSkip(device, state, kWidth, kHeight, true))
        return;
    ShadowScene scene(device.get());
    for (int i = 0; i < 5; ++i)
        scene.frame(true);
    double plain = 0, shadowed = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRun; ++i)
            plain += scene.frame(false);
        for (int i = 0; i < kRun; ++i)
            shadowed += scene.frame(true);
        rounds += kRun;
    }
    const double n = double(rounds);
    state.counters["plain_ms"] = plain / n * 1000.0;
    state.counters["shadowed_ms"] = shadowed / n * 1000.0;
    state.counters["shadow_ms"] = (shadowed - plain) / n * 1000.0;
    state.counters["ratio"] = shadowed / plain;
    state.counters["volume_tris"] = scene.volumeFaces();
}

} // namespace

BENCHMARK(BM_ShadowVolumes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
