// The chrome surface catching up after a pause: Effect15::update of 2.005 s makes 120 ripple
// steps of the 204 x 204 grid (with their random drops), and the next render refills the
// mesh once. Compared with 120 plain copies of one 204 x 204 float buffer timed in the same
// run (the floor of any pass over the grid per step), interleaved round by round so that a
// busy machine slows all alike. Prints the time per step and the ratios; the aim is at most
// 4x for the update with its refill.
#include "core/MathHelpers.h"
#include "effects/Effect15.h"
#include "platform/os/DebugOutput.h"
#include "render/Renderer.h"
#include "tests/bench/FrameTimer.h"
#include "tests/support/HeadlessRenderer.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kCells = 204 * 204;
constexpr int kSteps = 120;
constexpr double kPause = 2.005;

} // namespace

int main()
{
    platform::setDebugSink([](const char*, platform::TextKind) {});
    engineSrand(1);
    HeadlessRenderer device;
    if (!device.create(320, 240)) {
        std::printf("no OpenGL context\n");
        return 1;
    }
    Renderer* renderer = device.get();
    {
        SmartPtr<Effect15> surface = new Effect15(renderer);
        surface->init(Vector(0.0f, 0.0f, 0.0f));
        surface->update(0.0);
        surface->update(kPause);
        std::printf("steps per update of %.3f s: %d\n", kPause, surface->ripples.stepCount);
        std::vector<float> from(kCells, 0.25f), to(kCells);

        const std::vector<bench::Candidate> candidates = {
            {"120 copies of 204 x 204 floats",
             [&] {
                 for (int i = 0; i < kSteps; ++i) {
                     std::memcpy(to.data(), from.data(), sizeof(float) * kCells);
                     // Each copy must happen: the next one reads what this one wrote.
                     std::swap(from, to);
                 }
             }},
            {"update 2.005 s (120 steps)",
             [&] { surface->update(kPause); }},
            {"update 2.005 s and refill",
             [&] {
                 surface->update(kPause);
                 // The refill, with the draw it comes with (in the scene begun below).
                 surface->render(nullptr, PASS_FRAME);
             }},
        };
        bench::TimerSettings settings;
        settings.rounds = 25;
        settings.framesPerRound = 5;
        renderer->beginScene();
        const std::vector<bench::FrameTimes> times = bench::timeFrames(candidates, settings);
        renderer->endScene();
        bench::printTimes(candidates, times);
        std::printf("time per step (median) %.2f us\n", times[1].medianMs * 1000.0 / kSteps);
        for (int c = 1; c < 3; ++c)
            std::printf("ratio %-28s / copies = %.2fx median, %.2fx best\n", candidates[size_t(c)].name.c_str(),
                        times[size_t(c)].medianMs / times[0].medianMs, times[size_t(c)].bestMs / times[0].bestMs);
    }
    return 0;
}
