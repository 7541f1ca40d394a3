/*
 * Renders a zoom glow: the captured sources are read through four texture stages, each with a
 * window scaled about the centre by a power of a step factor, and the result passes between the
 * horizontal and vertical targets for STEPS steps with blending off, each step reading what the
 * previous one wrote; the horizontal target is then composited onto the kept one.
 */
#include "effects/GlowRadial.h"

#include "render/RenderTarget.h"
#include "render/Renderer.h"

#include <algorithm>
#include <cmath>

GlowRadial::GlowRadial(Renderer* owner) : GlowBase(owner) {}

GlowRadial::~GlowRadial() = default;

void GlowRadial::init(int, float spread)
{
    quad.build(renderer, 4);
    createMissingTargets();
    halfSamples = 2;
    shift = spread / 3.0f;
    alpha = 0.2f;
}

std::array<float, GlowRadial::STEPS> GlowRadial::stepFactors(float radius)
{
    std::array<float, STEPS> d{};
    // The radius is floored at kMinShift, and a non-finite value falls back to 1.
    float base = std::max(radius, kMinShift);
    if (!std::isfinite(base))
        base = 1.0f;
    for (int k = 0; k < STEPS; ++k) {
        // Each step takes the fourth root of the previous factor, so the factors shrink toward 1;
        // e.g. radius 16 gives 2, then about 1.19.
        base = std::sqrt(std::sqrt(base));
        d[size_t(k)] = base;
    }
    return d;
}

float GlowRadial::windowEdge(float d, int set)
{
    float s = 1.0f;
    for (int j = 0; j < set; ++j)
        s *= d;
    // The window inset is 0.5 - 0.5 / d^set: set 0 reads the whole image, and set 1 with d 2 gives
    // 0.25, a window of 0.25 to 0.75, which is a two-times zoom.
    return 0.5f - 0.5f / s;
}

void GlowRadial::render(EngineObject*, int pass)
{
    if (!(pass & PASS_FRAME) || !quad.isBuilt())
        return;
    SmartPtr<RenderTarget> kept = captureSources();
    screen.begin();
    // Blending off: each step replaces its target.
    screen.overlayStates(false);
    setFourSampleStages(sourceTarget.get());

    bindAndClear(horizontalTarget.get());
    // The quad colour's alpha is alpha / 3.
    quad.setColor(Color(0.0f, 0.0f, 0.0f, alpha / 3.0f));
    const std::array<float, STEPS> factors = stepFactors(shift);
    for (int k = 0; k < STEPS; ++k) {
        for (int j = 0; j < 4; ++j) {
            const float a = windowEdge(factors[size_t(k)], j);
            quad.setWindow(j, a, a, 1.0f - a, 1.0f - a);
        }
        quad.rebuild();
        quad.draw();
        // Ping-pong: what was written is read by the next step.
        RenderTarget* written = k % 2 == 0 ? horizontalTarget.get() : verticalTarget.get();
        RenderTarget* next = k % 2 == 0 ? verticalTarget.get() : horizontalTarget.get();
        // The other target is bound for writing and the one just written goes into the four stages
        // for the next step.
        renderer->setTarget(next);
        bindFourStages(written);
    }

    // Blending is turned back on before the composite.
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    composite(horizontalTarget.get(), kept.get(), REBUILD_AND_RESET_STAGES);
    restore();
}
