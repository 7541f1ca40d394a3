// A frame of 10,000 small textured, blended triangles in 500 draws whose states change from
// draw to draw, on the offscreen device. Reports draws per second.
#include "platform/gfx/Device.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

struct V {
    float x, y, z;
    uint32_t c;
    float u, v;
};
constexpr uint32_t kFvf = fvf::Xyz | fvf::Diffuse | fvf::tex(1);
constexpr int kDraws = 500;
constexpr int kTrianglesPerDraw = 20;

void drawFrames(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Gfx* gfx = Gfx::create();
    if (!gfx) {
        state.SkipWithError("no GL context");
        return;
    }
    PresentParameters pp{};
    pp.backBufferWidth = 640;
    pp.backBufferHeight = 480;
    pp.backBufferFormat = Format::X8R8G8B8;
    pp.windowed = true;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = Format::D24S8;
    Device* device = nullptr;
    if (failed(gfx->createDevice(0, DeviceType::Hal, nullptr, CreateHardwareVertexProcessing, &pp, &device))) {
        state.SkipWithError("no device");
        gfx->release();
        return;
    }
    const int triangles = kDraws * kTrianglesPerDraw;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    device->createVertexBuffer(triangles * 3 * sizeof(V), 0, kFvf, Pool::Managed, &vb);
    device->createIndexBuffer(triangles * 3 * 2, 0, Format::Index16, Pool::Managed, &ib);
    uint8_t* p = nullptr;
    vb->lock(0, 0, &p, 0);
    V* v = reinterpret_cast<V*>(p);
    uint32_t seed = 12345;
    auto rnd = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0f;
    };
    for (int t = 0; t < triangles; ++t) {
        const float x = rnd() * 1.8f - 0.9f, y = rnd() * 1.8f - 0.9f, s = 0.05f;
        v[t * 3 + 0] = {x, y, 0.5f, 0x80FFFFFFu, 0, 0};
        v[t * 3 + 1] = {x + s, y, 0.5f, 0x80FF8040u, 1, 0};
        v[t * 3 + 2] = {x, y - s, 0.5f, 0x8040FF80u, 0, 1};
    }
    vb->unlock();
    ib->lock(0, 0, &p, 0);
    uint16_t* idx = reinterpret_cast<uint16_t*>(p);
    for (int i = 0; i < triangles * 3; ++i)
        idx[i] = static_cast<uint16_t>(i % 60000);
    ib->unlock();
    Texture* tex[4];
    for (int i = 0; i < 4; ++i) {
        device->createTexture(32, 32, 0, 0, Format::A8R8G8B8, Pool::Managed, &tex[i]);
        LockedRect lr{};
        tex[i]->lockRect(0, &lr, nullptr, 0);
        for (int k = 0; k < 32 * 32; ++k)
            static_cast<uint32_t*>(lr.bits)[k] = 0xFF000000u | (0x3F << (i * 6)) | static_cast<uint32_t>(k);
        tex[i]->unlockRect(0);
    }
    Matrix id = Matrix::identity();
    device->setTransform(TransformView, &id);
    device->setTransform(TransformProjection, &id);
    device->setRenderState(RenderStateType::Lighting, 0);
    device->setRenderState(RenderStateType::CullMode, CullNone);
    device->setRenderState(RenderStateType::ZWriteEnable, 0);
    device->setRenderState(RenderStateType::AlphaBlendEnable, 1);
    device->setStreamSource(0, vb, sizeof(V));
    device->setVertexShader(kFvf);
    device->setIndices(ib, 0);
    device->setTextureStageState(0, TextureStageStateType::MinFilter, FilterLinear);
    device->setTextureStageState(0, TextureStageStateType::MagFilter, FilterLinear);
    device->setTextureStageState(0, TextureStageStateType::MipFilter, FilterLinear);

    const uint32_t blends[3][2] = {{BlendSrcAlpha, BlendInvSrcAlpha}, {BlendOne, BlendOne}, {BlendZero, BlendSrcColor}};
    const uint32_t ops[3] = {TopModulate, TopModulate2x, TopSelectArg1};
    for (auto _ : state) {
        device->beginScene();
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF101010u, 1, 0);
        for (int d = 0; d < kDraws; ++d) {
            device->setTexture(0, tex[d % 4]);
            device->setRenderState(RenderStateType::SrcBlend, blends[d % 3][0]);
            device->setRenderState(RenderStateType::DestBlend, blends[d % 3][1]);
            device->setTextureStageState(0, TextureStageStateType::ColorOp, ops[(d / 3) % 3]);
            device->setRenderState(RenderStateType::AlphaTestEnable, (d & 8) ? 1 : 0);
            device->setRenderState(RenderStateType::AlphaFunc, CmpGreater);
            device->setRenderState(RenderStateType::AlphaRef, static_cast<uint32_t>(d & 63));
            Matrix world = Matrix::identity();
            world.m[3][0] = 0.001f * static_cast<float>(d % 7);
            device->setTransform(transformWorld(0), &world);
            device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, triangles * 3, d * kTrianglesPerDraw * 3,
                                         kTrianglesPerDraw);
        }
        device->endScene();
        device->present();
        device->finish();
    }
    state.counters["draws_per_second"] =
        benchmark::Counter(static_cast<double>(kDraws), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles_per_second"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["programs_linked"] = static_cast<double>(device->stats().programsLinked);
    for (Texture* t : tex)
        t->release();
    device->setStreamSource(0, nullptr, 0);
    device->setIndices(nullptr, 0);
    vb->release();
    ib->release();
    device->release();
    gfx->release();
}

} // namespace

BENCHMARK(drawFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
