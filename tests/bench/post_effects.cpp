// What the post effects cost a frame on a 640 x 480 headless target, against one full-screen
// textured quad measured in the same run. Runs of three kinds of frame take turns, each frame
// finished on the device: the scene (one textured quad over the target), the scene with 8 more
// such quads, and the scene with the effect. One quad costs (more - scene) / 8, the effect
// effect - scene; "ratio" is the effect's cost in quads. The glow captures the scene again for
// its sources (pass 4); the radial blur draws 20 copies.

#include "effects/Glow.h"
#include "effects/RadialBlur.h"
#include "scene/passes/ScreenPass.h"
#include "scene/passes/ScreenQuad.h"
#include "platform/gfx/Device.h"
#include "render/EngineContext.h"
#include "render/MainPart.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "tests/bench/BenchRenderer.h"
#include "tests/support/RendererTestAccess.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRun = 8;
constexpr int kExtraQuads = 8;

// The scene: one textured quad over the whole target, in the frame's pass and as glow source;
// after it in the frame's pass, the effect under test.
class QuadScene : public MainPart {
public:
    explicit QuadScene(Renderer* owner) : renderer(owner), screen(owner)
    {
        MainPart::setCurrent(this);
        texture = renderer->createTexture();
        texture->create(256, 256, false, TextureFormat());
        SmartPtr<Image> image = texture->getImage(0);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                image->getPixels()[y * 256 + x] = 0xFF000000u | uint32_t(x << 16) | uint32_t(y << 8) | uint32_t(x ^ y);
        texture->finalize();
        quad.build(renderer, 1);
    }

    void render(EngineObject* requester, int pass) override
    {
        if (!(pass & (PASS_FRAME | PASS_GLOW)))
            return;
        screen.begin();
        renderer->setRenderState(RS_LIGHTING, 0);
        renderer->setTexture(0, texture.get());
        quad.draw();
        screen.end();
        if ((pass & PASS_FRAME) && effect)
            effect->render(requester, pass);
    }
    void update(double) override {}

    // Seconds for one finished frame.
    double frame(int extraQuads, EngineObject* withEffect)
    {
        const auto t0 = std::chrono::steady_clock::now();
        renderer->beginScene();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
        effect = withEffect;
        render(nullptr, PASS_FRAME);
        for (int i = 0; i < extraQuads; ++i)
            render(nullptr, PASS_GLOW);
        renderer->endScene();
        renderer->present();
        RendererTestAccess::device(renderer)->finish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

private:
    Renderer* renderer;
    ScreenPass screen;
    ScreenQuad quad;
    SmartPtr<Texture> texture;
    EngineObject* effect = nullptr;
};

void compare(benchmark::State& state, EngineObject& effect, QuadScene& scene)
{
    for (int i = 0; i < 5; ++i)
        scene.frame(0, &effect);
    double plain = 0, more = 0, withEffect = 0;
    int64_t rounds = 0;
    // Runs of frames: what one frame leaves to the device for later (objects it let go) lands
    // in the next frame of its own kind.
    for (auto _ : state) {
        for (int i = 0; i < kRun; ++i)
            plain += scene.frame(0, nullptr);
        for (int i = 0; i < kRun; ++i)
            more += scene.frame(kExtraQuads, nullptr);
        for (int i = 0; i < kRun; ++i)
            withEffect += scene.frame(0, &effect);
        rounds += kRun;
    }
    const double n = double(rounds);
    const double quad = (more - plain) / kExtraQuads;
    state.counters["scene_ms"] = plain / n * 1000.0;
    state.counters["quad_ms"] = quad / n * 1000.0;
    state.counters["effect_ms"] = (withEffect - plain) / n * 1000.0;
    state.counters["ratio"] = (withEffect - plain) / quad;
}

void BM_Glow(benchmark::State& state)
{
    HeadlessRenderer device;
    if (!bench::createRendererOrSkip(device, state, kWidth, kHeight))
        return;
    {
        QuadScene scene(device.get());
        SmartPtr<Glow> glow = new Glow(device.get());
        glow->init(10, 0.05f);
        compare(state, *glow, scene);
    }
    MainPart::setCurrent(nullptr);
}

void BM_RadialBlur(benchmark::State& state)
{
    HeadlessRenderer device;
    if (!bench::createRendererOrSkip(device, state, kWidth, kHeight))
        return;
    for (int i = 0; i < 14; ++i)
        engineContext.setFader(i, 0.5f);
    engineContext.setFader(11, 0.25f);
    {
        QuadScene scene(device.get());
        SmartPtr<RadialBlur> blur = new RadialBlur(device.get());
        blur->init(20);
        compare(state, *blur, scene);
    }
    MainPart::setCurrent(nullptr);
    engineContext.getFaders().clear();
}

} // namespace

BENCHMARK(BM_Glow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RadialBlur)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
