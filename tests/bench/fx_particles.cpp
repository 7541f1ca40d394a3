// What the particle set costs a frame with 2000 quads, in its three cases: the camera turned
// (every square rebuilt, the display's buffers refilled in place), the count changed (every
// square rebuilt into a new display), and untouched (the display drawn as it is). Each case has a
// set of its own; the cases take turns frame by frame. Printed twice: the set's rebuild alone
// (buildDisplayList), and whole frames with the draw finished on the device, with the ratios
// refill / new display and untouched / refill.
#include "core/MathHelpers.h"
#include "core/Matrix.h"
#include "effects/common/Particles.h"
#include "platform/gfx/Device.h"
#include "render/Renderer.h"
#include "scene/mesh/Material.h"
#include "tests/bench/FrameTimer.h"
#include "tests/support/HeadlessRenderer.h"
#include "tests/support/RendererTestAccess.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kQuads = 2000;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

SmartPtr<Particles> makeSet(Renderer* renderer)
{
    SmartPtr<Particles> set = new Particles(renderer);
    set->addMaterials(1);
    Material& material = *set->getMaterial(0);
    material.srcBlend = 1;
    material.destBlend = 1;
    material.blendOp = 1;
    material.twoSided = false;
    engineSrand(7);
    for (int i = 0; i < kQuads; ++i) {
        Particle p;
        p.position.set((randomUnit() - 0.5f) * 40.0f, (randomUnit() - 0.5f) * 30.0f, 40.0f + randomUnit() * 40.0f);
        p.size = 0.3f;
        p.angle = randomUnit() * 6.28f;
        p.color.set(randomUnit(), randomUnit(), randomUnit(), 1.0f);
        set->addParticle(p);
    }
    return set;
}

Matrix camera(float turn)
{
    Matrix m;
    m.rotationY(turn);
    return m;
}

struct Case {
    const char* name;
    SmartPtr<Particles> set;
    // Changes what the case changes and sets the camera it wants.
    std::function<void(Particles&)> prepare;
};

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessRenderer device;
    if (!device.create(kWidth, kHeight)) {
        std::printf("bench_fx_particles: no GL context\n");
        return 1;
    }
    Renderer* renderer = device.get();
    renderer->setFrustum(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 500.0f, false));
    int turns = 0;
    std::vector<Case> cases = {
        {"camera turned (refill)", makeSet(renderer),
         [&](Particles&) { renderer->setViewTransform(camera((++turns & 1) ? 0.01f : -0.01f)); }},
        {"count changed (new display)", makeSet(renderer),
         [&](Particles& set) {
             renderer->setViewTransform(camera(0.0f));
             set.forceRebuild();
             set.getParticle(0);
         }},
        {"untouched", makeSet(renderer), [&](Particles&) { renderer->setViewTransform(camera(0.0f)); }},
    };
    // Every set built once, so each case starts from a display of its own.
    for (Case& c : cases) {
        renderer->setViewTransform(camera(0.0f));
        c.set->buildDisplayList();
    }

    std::vector<bench::Candidate> builds, frames;
    for (Case& c : cases) {
        builds.push_back({c.name, [&c] {
                              c.prepare(*c.set);
                              c.set->buildDisplayList();
                          }});
        frames.push_back({c.name, [&c, renderer] {
                              renderer->beginScene();
                              renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER,
                                              Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
                              c.prepare(*c.set);
                              c.set->render();
                              renderer->endScene();
                              renderer->present();
                              RendererTestAccess::device(renderer)->finish();
                          }});
    }

    const bench::TimerSettings settings{10, 15, 20};
    std::printf("Particles, %d quads: the rebuild alone (buildDisplayList)\n", kQuads);
    const std::vector<bench::FrameTimes> b = bench::timeFrames(builds, settings);
    bench::printTimes(builds, b);
    std::printf("ratio refill / new display: %.3f (aim <= 0.5)\n", b[0].medianMs / b[1].medianMs);
    std::printf("ratio untouched / refill:   %.4f (aim <= 0.05)\n\n", b[2].medianMs / b[0].medianMs);

    std::printf("Particles, %d quads: whole frames (%d x %d, additive, drawn and finished)\n", kQuads, kWidth,
                kHeight);
    const std::vector<bench::FrameTimes> f = bench::timeFrames(frames, settings);
    bench::printTimes(frames, f);
    std::printf("ratio refill / new display: %.3f\n", f[0].medianMs / f[1].medianMs);
    std::printf("ratio untouched / refill:   %.3f\n", f[2].medianMs / f[0].medianMs);
    return 0;
}
