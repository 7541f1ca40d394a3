// A frame of 2,000 blended triangles in 100 meshes through the deferred depth sorter, drawn
// and presented on a headless device. The same frame drawn at once (defer mode 0) is the
// baseline: the difference is what recording, sorting and the per-run state restores cost.
// BM_OrderingTable times the bucket sort alone for the same number of triangles.

#include "platform/gfx/Device.h"
#include "render/OTable.h"
#include "render/Renderer.h"
#include "tests/support/HeadlessRenderer.h"
#include "tests/support/RendererTestAccess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kMeshes = 100;
constexpr int kTrianglesPerMesh = 20;

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
};

struct Scene {
    HeadlessRenderer device;
    Renderer* renderer = nullptr;
    std::vector<SmartPtr<VertexBuffer>> meshes;
    std::vector<Matrix> placements;
    SmartPtr<IndexBuffer> indices;

    bool create()
    {
        if (!device.create(640, 480))
            return false;
        renderer = device.get();
        renderer->setFrustum(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false));

        std::srand(7);
        auto random = [] { return float(std::rand()) / float(RAND_MAX); };
        // Each mesh: a strip of 10 quads (20 triangles) with its own colour.
        std::vector<int> strip;
        for (int q = 0; q < kTrianglesPerMesh / 2; ++q) {
            const int v = q * 2;
            strip.insert(strip.end(), {v, v + 1, v + 3, v, v + 3, v + 2});
        }
        indices = renderer->createIndexBuffer();
        indices->create(int(strip.size()), false);
        int* out = indices->lockInt(0, -1, true);
        for (size_t i = 0; i < strip.size(); ++i)
            out[i] = strip[i];
        indices->unLockInt(false);

        for (int m = 0; m < kMeshes; ++m) {
            const uint32_t color = 0x60000000u | (uint32_t(random() * 0xFFFFFF) & 0xFFFFFFu);
            std::vector<Vertex> vertices;
            for (int i = 0; i <= kTrianglesPerMesh / 2; ++i) {
                const float x = -0.5f + float(i) * 0.1f;
                const float bend = 0.2f * random();
                vertices.push_back({x, -0.3f, bend, 0, 0, -1, color});
                vertices.push_back({x, 0.3f, bend, 0, 0, -1, color});
            }
            SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
            VertexBufferFormat vf;
            vf.setTexCoordCount(0);
            vb->initialize(int(vertices.size()), vf, VertexBuffer::FLAG_DYNAMIC);
            uint8_t* p = vb->lock(0, -1, false);
            std::memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex));
            vb->unLock();
            meshes.push_back(vb);
            Matrix place;
            place.rotationZ(random() * 6.28f);
            place.setTranslation(random() * 4.0f - 2.0f, random() * 3.0f - 1.5f, random() * 10.0f);
            placements.push_back(place);
        }
        return true;
    }

    ~Scene()
    {
        meshes.clear();
        indices.release();
    }

    // Returns seconds spent submitting, ending the scene and presenting.
    void frame(int deferMode, double& submit, double& end, double& present)
    {
        using clock = std::chrono::steady_clock;
        const auto t0 = clock::now();
        renderer->beginScene();
        renderer->setDeferMode(deferMode);
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 1), 0, 1.0f);
        Matrix camera;
        camera.setTranslation(0.0f, 0.0f, -5.0f);
        renderer->setViewTransform(camera);
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        renderer->setRenderState(RS_ZWRITEENABLE, 0);
        renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
        renderer->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        renderer->setTextureState(0, TSS_COLOROP, TOP_SELECTARG1);
        renderer->setTextureState(0, TSS_COLORARG1, TA_DIFFUSE);
        renderer->setTextureState(0, TSS_ALPHAARG1, TA_DIFFUSE);
        for (int m = 0; m < kMeshes; ++m) {
            renderer->setObjectTransform(placements[size_t(m)], 0);
            renderer->drawIndexedTriangles(meshes[size_t(m)], indices, 0, -1);
        }
        const auto t1 = clock::now();
        renderer->endScene();
        const auto t2 = clock::now();
        renderer->present();
        const auto t3 = clock::now();
        submit += std::chrono::duration<double>(t1 - t0).count();
        end += std::chrono::duration<double>(t2 - t1).count();
        present += std::chrono::duration<double>(t3 - t2).count();
    }
};

void runFrames(benchmark::State& state, int deferMode)
{
    Scene scene;
    if (!scene.create()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    double submit = 0, end = 0, present = 0;
    for (int i = 0; i < 5; ++i)
        scene.frame(deferMode, submit, end, present);
    // Device draws per frame: one per run of consecutive sorted triangles of one mesh.
    int draws = 0;
    RendererTestAccess::device(scene.renderer)->setCallHook([&draws](platform::DeviceCall call, uint32_t, uint32_t, uint32_t) {
        if (call == platform::DeviceCall::DrawIndexedPrimitive)
            ++draws;
    });
    scene.frame(deferMode, submit, end, present);
    RendererTestAccess::device(scene.renderer)->setCallHook(nullptr);
    submit = end = present = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        scene.frame(deferMode, submit, end, present);
        ++frames;
    }
    const double n = double(frames);
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["submit_ms"] = submit / n * 1000.0;
    state.counters["endScene_ms"] = end / n * 1000.0;
    state.counters["present_ms"] = present / n * 1000.0;
    state.counters["triangles"] = double(kMeshes * kTrianglesPerMesh);
    state.counters["draws"] = double(draws);
}

void BM_DeferredFrame(benchmark::State& state) { runFrames(state, 1); }
void BM_ImmediateFrame(benchmark::State& state) { runFrames(state, 0); }

void BM_OrderingTable(benchmark::State& state)
{
    std::vector<float> depths(kMeshes * kTrianglesPerMesh);
    std::srand(3);
    for (float& d : depths)
        d = float(std::rand()) / float(RAND_MAX) * 10.0f;
    for (auto _ : state) {
        OTable<int, 4096> table;
        const float scale = 4095.0f / 10.0f;
        for (size_t i = 0; i < depths.size(); ++i)
            table.insert(4095 - int(depths[i] * scale), int(i));
        int sum = 0;
        for (auto it = table.begin(); it.valid(); it.next())
            sum += it.value();
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_DeferredFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImmediateFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OrderingTable)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
