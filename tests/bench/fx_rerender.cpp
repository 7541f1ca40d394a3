// What the effects that draw the scene again cost a frame, in scenes: a 640 x 480 headless
// frame of 1,200 boxes (14,400 triangles, lit), timed alone and with the effect, each frame
// finished on the device; "ratio" is (frame with effect - frame) / (frame - empty frame).
// The mirror draws the scene once more reflected, the water once more into its 512 x 512
// target, the shadow map twice (into its 1024 x 1024 depth target and added over the frame).
//
// And the cloth: one update at the render-out rate 1/25 s (four sub-steps of its springs)
// against one at 1/60 s (two), printed as their ratio.

#include "core/FileIO.h"
#include "core/Image.h"
#include "core/IniFile.h"
#include "effects/Effect17.h"
#include "effects/Effect37.h"
#include "effects/Effect40.h"
#include "effects/Effect6.h"
#include "effects/common/MeshBox.h"
#include "platform/gfx/Device.h"
#include "platform/os/DebugOutput.h"
#include "render/EngineContext.h"
#include "render/MainPart.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/RM_Object.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/bench/BenchRenderer.h"
#include "tests/bench/RatioReporter.h"
#include "tests/support/RendererTestAccess.h"
#include "tests/support/TempDirectory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Each benchmark iteration of compare times this many frames of each of its three kinds (empty,
// plain, with effect), and its counters divide the totals by the frames counted this way.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRun = 6;

// Created by writeAssets before any benchmark runs and deleted at the end of main, after the
// benchmarks have finished.
TempDirectory* scratch = nullptr;

// The stand-ins the effects load by name, written once into a scratch folder.
void writeAssets()
{
    // Every debug message is discarded, so the benchmark reports are the only output.
    platform::setDebugSink([](const char*, platform::TextKind) {});
    scratch = new TempDirectory();
    baseDirectory = scratch->path().c_str();
    // The three path keys are parsed from text here, before any effect is created and loads a file
    // by name.
    const std::string config = "texturePath \"\"\nvrmlPath \"\"\nobjectPath \"\"\n";
    demoConfig.parseText(config.data(), int(config.size()));
    const struct {
        const char* name;
        std::uint32_t color;
    } pictures[] = {{"mirror_gloss_white1", 0xFFF0F0F8u}, {"WATER", 0xFF30A0A0u}, {"BUMP", 0xFF808080u},
                    {"tunnel", 0xFFC08040u}};
    // Each picture is a 64 x 64 fill with every seventh pixel changed (i = 0, 7, 14, ..., 586 of
    // the 4096): the XOR flips bits in the low three bytes and leaves the top byte as it was, so
    // the picture is not one flat colour.
    for (const auto& p : pictures) {
        Image image;
        image.allocate(64, 64);
        image.fill(p.color);
        for (int i = 0; i < 64 * 64; i += 7)
            image.getPixels()[i] ^= 0x00303030u;
        image.saveJPG(scratch->file(p.name).c_str(), 90);
    }
    const char* marker = "#VRML V2.0 utf8\nDEF Lamp Transform { children [ Shape { geometry IndexedFaceSet {\n"
                         "coord Coordinate { point [ -100 -100 0, 100 -100 0, 0 100 0 ] }\n"
                         "coordIndex [ 0, 1, 2, -1 ] } } ] }\n";
    // A one-triangle VRML shape under the name Lamp; if the file cannot be opened, nothing is
    // written and nothing is reported.
    if (std::FILE* f = std::fopen(scratch->file("light_marker.wrl").c_str(), "wb")) {
        std::fputs(marker, f);
        std::fclose(f);
    }
}

// 1,200 lit boxes in a block in front of the camera; the frame wraps the effect's protocol
// around drawing them.
class BoxScene : public MainPart {
public:
    using Around = std::function<void(EngineObject* requester, int pass, const std::function<void()>& draw)>;

    explicit BoxScene(Renderer* owner) : renderer(owner)
    {
        // The scene makes itself the current main part for its whole life; the destructor clears
        // it again.
        MainPart::setCurrent(this);
        boxes = new Mesh();
        boxes->setMaterialCount(1);
        boxes->getMaterial(0).lighting = true;
        boxes->getMaterial(0).twoSided = false;
        boxes->getMaterial(0).clearTextureStage = true;
        boxes->setTextureSetCount(1);
        boxes->addColors(1, false);
        boxes->getColor(0).set(0.8f, 0.7f, 0.5f, 1.0f);
        // The boxes form a 20 x 6 x 10 block: i % 20 gives x from -228 to 228, i / 20 % 6 gives y
        // from -60 to 60, and i / 120 gives z from 0 to 216, in steps of 24. For example, i = 139
        // lands at (228, -60, 24).
        for (int i = 0; i < 1200; ++i)
            MeshBox::append(*boxes, Vector(float(i % 20) * 24.0f - 228.0f, float(i / 20 % 6) * 24.0f - 60.0f,
                                           float(i / 120) * 24.0f),
                            Vector(8.0f, 8.0f, 8.0f));
        boxes->resetBases();
        boxes->createMeshDisplay(renderer, false);
    }
    ~BoxScene() override { MainPart::setCurrent(nullptr); }

    void render(EngineObject* requester, int pass) override
    {
        // Only the frame, water, mirror and shadow passes draw the boxes; any other pass bit draws
        // nothing. The lambda captures pass by reference, so it is only valid during this call.
        const std::function<void()> draw = [&] {
            if (pass & (PASS_FRAME | PASS_WATER | PASS_MIRROR | PASS_SHADOW)) {
                renderer->setObjectTransform(Matrix(), 0);
                boxes->renderMeshDisplay();
            }
        };
        // With an effect set, the effect's wrapper decides where the draw falls among its own
        // steps; without one, the boxes are drawn directly.
        if (around)
            around(requester, pass, draw);
        else
            draw();
    }
    void update(double) override {}

    // Seconds for one finished frame, with the boxes or without.
    double frame(bool withBoxes)
    {
        // The time covers the whole frame, including the wait for the device, so work that the
        // device has queued is counted. A frame without boxes is the empty frame: a clear and a
        // present.
        const auto t0 = std::chrono::steady_clock::now();
        renderer->beginScene();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
        // Frustum and camera are set anew in every frame, from inside beginScene; the frustum's 2
        // x 1.5 window at the near plane matches the 4:3 picture.
        Frustum f(-1.0f, -0.75f, 1.0f, 0.75f, 1.0f, 3000.0f, false);
        renderer->setFrustum(f);
        Matrix camera;
        camera.lookAt(Vector(0.0f, 150.0f, -500.0f), Vector(0.0f, 0.0f, 100.0f), Vector(0.0f, 1.0f, 0.0f));
        renderer->setViewTransform(camera);
        if (withBoxes)
            render(nullptr, PASS_FRAME);
        renderer->endScene();
        renderer->present();
        RendererTestAccess::device(renderer)->finish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    Around around;

private:
    Renderer* renderer;
    SmartPtr<Mesh> boxes;
};

void compare(benchmark::State& state, BoxScene& scene, const BoxScene::Around& around)
{
    // Three untimed frames with the effect, so the first-use work does not fall into the timed
    // rounds.
    for (int i = 0; i < 3; ++i) {
        scene.around = around;
        scene.frame(true);
    }
    double empty = 0, plain = 0, withEffect = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        // The three kinds take turns within every iteration, so a slowdown of the machine affects
        // them alike.
        scene.around = nullptr;
        for (int i = 0; i < kRun; ++i)
            empty += scene.frame(false);
        for (int i = 0; i < kRun; ++i)
            plain += scene.frame(true);
        scene.around = around;
        for (int i = 0; i < kRun; ++i)
            withEffect += scene.frame(true);
        rounds += kRun;
    }
    const double n = double(rounds);
    // Example per frame: empty 2 ms, plain 5 ms, with effect 11 ms gives scene_ms 3, effect_ms 6
    // and a ratio of 2.
    state.counters["scene_ms"] = (plain - empty) / n * 1000.0;
    state.counters["effect_ms"] = (withEffect - plain) / n * 1000.0;
    state.counters["ratio"] = (withEffect - plain) / (plain - empty);
}

// Runs `body` with a renderer whose resource managers load from the scratch folder.
template <class Body>
void withRenderer(benchmark::State& state, const Body& body)
{
    HeadlessRenderer device;
    // When no renderer can be created, the benchmark is skipped and body is never run.
    if (!bench::createRendererOrSkip(device, state, kWidth, kHeight))
        return;
    RM_Texture textures;
    // The global texture and object managers point at these locals while body runs; the previous
    // ones are restored afterwards, in reverse order, after the textures have been cleared.
    RM_Texture* previousTextures = RM_Texture::setGlobal(&textures);
    RM_Object objects;
    RM_Object* previousObjects = RM_Object::setGlobal(&objects);
    setResourceContext(device.get());
    body(device.get());
    textures.clear();
    RM_Object::setGlobal(previousObjects);
    RM_Texture::setGlobal(previousTextures);
}

void BM_Mirror(benchmark::State& state)
{
    withRenderer(state, [&](Renderer* renderer) {
        BoxScene scene(renderer);
        SmartPtr<Effect6> mirror = new Effect6(renderer);
        // The mirror lies in the plane y = -100, given by three points. Its clip plane is set
        // before the boxes are drawn, and the reflection is drawn after them.
        mirror->init(Vector(0.0f, -100.0f, 0.0f), Vector(1.0f, -100.0f, 0.0f), Vector(0.0f, -100.0f, 1.0f),
                     Matrix(Vector(0.0f, -100.0f, 0.0f)));
        compare(state, scene, [&](EngineObject* requester, int pass, const std::function<void()>& draw) {
            mirror->setClipPlane(requester, pass);
            draw();
            mirror->renderMirror(requester, pass);
        });
    });
}

void BM_Water(benchmark::State& state)
{
    withRenderer(state, [&](Renderer* renderer) {
        BoxScene scene(renderer);
        SmartPtr<Effect17> water = new Effect17(renderer);
        water->init();
        compare(state, scene, [&](EngineObject* requester, int pass, const std::function<void()>& draw) {
            draw();
            water->render(requester, pass);
        });
    });
}

void BM_ShadowMap(benchmark::State& state)
{
    withRenderer(state, [&](Renderer* renderer) {
        BoxScene scene(renderer);
        SmartPtr<Effect37> shadow = new Effect37(renderer);
        shadow->init();
        compare(state, scene, [&](EngineObject* requester, int pass, const std::function<void()>& draw) {
            // The depth pass comes before the ordinary draw, and the shadowed pass comes after it.
            shadow->renderDepth(requester, pass);
            draw();
            shadow->renderShadowed(requester, pass);
        });
    });
}

void clothUpdates(benchmark::State& state, double dt)
{
    withRenderer(state, [&](Renderer* renderer) {
        SmartPtr<Effect40> cloth = new Effect40(renderer);
        cloth->init();
        // Every iteration advances the same cloth, so its state carries on from one update to the
        // next. Reading node 399 keeps the result of the update in use.
        for (auto _ : state) {
            cloth->update(dt);
            benchmark::DoNotOptimize(cloth->nodes[399].position.z);
        }
    });
}

// The reporter prints BM_ClothRenderOut over BM_ClothSixtieth, which is the cost of a 1/25 s
// update relative to a 1/60 s one.
void BM_ClothSixtieth(benchmark::State& state) { clothUpdates(state, 1.0 / 60.0); }
void BM_ClothRenderOut(benchmark::State& state) { clothUpdates(state, 1.0 / 25.0); }

} // namespace

// The frame benchmarks run for at least 2 s each, since a single iteration already holds 18
// frames.
BENCHMARK(BM_Mirror)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Water)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ShadowMap)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ClothSixtieth)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClothRenderOut)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The assets are written after the benchmark flags are parsed and before any benchmark creates
    // an effect that loads them.
    writeAssets();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_ClothRenderOut", "BM_ClothSixtieth");
    benchmark::Shutdown();
    // The scratch folder is removed only after all the benchmarks and the ratio report are done.
    delete scratch;
    return 0;
}
