// A frame of 2,000 blended triangles in 100 meshes through the deferred depth sorter, drawn and
// finished on a headless device, against the same triangles drawn at once (defer mode 0) in as
// many draws as the sorter makes, in the same run. Prints the per-draw cost of both and their
// ratio: what recording, sorting, the per-run state restores and the index upload add to a draw.
// The sorter's runs each come with their mesh's world matrix, so a third frame draws at once
// with the world matrix set before every draw: the same draws and the same matrix changes.
// Also times the bucket sort alone for the same number of triangles.

#include "platform/gfx/Device.h"
#include "render/OTable.h"
#include "render/Renderer.h"
#include "tests/bench/FrameTimer.h"
#include "tests/support/HeadlessRenderer.h"
#include "tests/support/RendererTestAccess.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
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
    HeadlessRenderer headless;
    Renderer* renderer = nullptr;
    std::vector<SmartPtr<VertexBuffer>> meshes;
    std::vector<Matrix> placements;
    SmartPtr<IndexBuffer> indices;
    int immediateDraws = kMeshes; // draws of the immediate frame, spread over the meshes
    bool worldPerDraw = false;    // the immediate frame sets the world matrix before every draw

    bool create()
    {
        if (!headless.create(640, 480))
            return false;
        renderer = headless.get();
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

    // Defer mode 1: every mesh in one call, sorted at the scene's end. Defer mode 0: the meshes'
    // triangles in `immediateDraws` draws, contiguous pieces of each mesh.
    void frame(int deferMode)
    {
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
            if (deferMode != 0) {
                renderer->drawIndexedTriangles(meshes[size_t(m)], indices, 0, -1);
                continue;
            }
            const int pieces = immediateDraws / kMeshes + (m < immediateDraws % kMeshes ? 1 : 0);
            for (int p = 0, first = 0; p < pieces; ++p) {
                const int count = kTrianglesPerMesh / pieces + (p < kTrianglesPerMesh % pieces ? 1 : 0);
                if (worldPerDraw && p > 0) {
                    // The same placement with a different last element: a new matrix for the
                    // device, the same picture.
                    Matrix world = placements[size_t(m)];
                    world.m[3][3] = 1.0f + 1e-6f * float(p);
                    renderer->setObjectTransform(world, 0);
                }
                renderer->drawIndexedTriangles(meshes[size_t(m)], indices, first, count);
                first += count;
            }
        }
        renderer->endScene();
        renderer->present();
        device()->finish();
    }

    platform::Device* device() const { return RendererTestAccess::device(renderer); }

    int drawsOfAFrame(int deferMode)
    {
        int draws = 0;
        device()->setCallHook([&draws](platform::DeviceCall call, uint32_t, uint32_t, uint32_t) {
            if (call == platform::DeviceCall::DrawIndexedPrimitive)
                ++draws;
        });
        frame(deferMode);
        device()->setCallHook(nullptr);
        return draws;
    }
};

double orderingTableMicroseconds()
{
    std::vector<float> depths(kMeshes * kTrianglesPerMesh);
    std::srand(3);
    for (float& d : depths)
        d = float(std::rand()) / float(RAND_MAX) * 10.0f;
    constexpr int kRuns = 2000;
    int sum = 0;
    const double t0 = bench::nowMs();
    for (int run = 0; run < kRuns; ++run) {
        OTable<int, 4096> table;
        const float scale = 4095.0f / 10.0f;
        for (size_t i = 0; i < depths.size(); ++i)
            table.insert(4095 - int(depths[i] * scale), int(i));
        for (auto it = table.begin(); it.valid(); it.next())
            sum += it.value();
    }
    const double us = (bench::nowMs() - t0) * 1000.0 / kRuns;
    return sum == 42 ? 0.0 : us;
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Scene scene;
    if (!scene.create()) {
        std::printf("bench_render_sort: no OpenGL context\n");
        return 1;
    }
    const int deferredDraws = scene.drawsOfAFrame(1);
    scene.immediateDraws = deferredDraws;
    const int immediateDraws = scene.drawsOfAFrame(0);
    const std::vector<bench::Candidate> candidates = {
        {"deferred (sorted) frame", [&] { scene.frame(1); }},
        {"immediate frame, same draws", [&] {
             scene.worldPerDraw = false;
             scene.frame(0);
         }},
        {"immediate, same draws, world each", [&] {
             scene.worldPerDraw = true;
             scene.frame(0);
         }}};
    const std::vector<bench::FrameTimes> t = bench::timeFrames(candidates);
    std::printf("%d blended triangles in %d meshes; device draws a frame: deferred %d, immediate %d\n",
                kMeshes * kTrianglesPerMesh, kMeshes, deferredDraws, immediateDraws);
    bench::printTimes(candidates, t);
    const double deferred = t[0].medianMs * 1000.0 / deferredDraws, plain = t[1].medianMs * 1000.0 / immediateDraws,
                 plainWorld = t[2].medianMs * 1000.0 / immediateDraws;
    std::printf("per-draw cost: deferred %.2f us, immediate %.2f us, immediate with a world matrix each %.2f us\n",
                deferred, plain, plainWorld);
    std::printf("ratio deferred / immediate per-draw cost: %.3f\n", deferred / plain);
    std::printf("ratio deferred / immediate with a world matrix each: %.3f\n", deferred / plainWorld);
    scene.frame(1);
    std::printf("vertex and index bytes handed to GL by a deferred frame: %llu\n",
                static_cast<unsigned long long>(scene.device()->stats().bufferBytesLastFrame));
    std::printf("ordering table alone (%d triangles): %.1f us\n", kMeshes * kTrianglesPerMesh, orderingTableMicroseconds());
    return 0;
}
