/*
 * Implements the weighted glow: init builds a one-set refreshable quad and the targets, and render
 * captures the sources, has blurPass draw 2n shifted copies of the source into the horizontal
 * target and 2n shifted copies of that into the vertical target, each tinted by its sine weight
 * times alpha, then composites the vertical target onto the kept one and restores state.
 */
#include "effects/Glow2.h"

#include "effects/Glow.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

#include <cmath>

Glow2::Glow2(Renderer* owner) : GlowBase(owner) { alpha = 0.2f; }

Glow2::~Glow2() = default;

void Glow2::init(int count, float spread)
{
    quad.build(renderer, 1, true);
    createMissingTargets();
    halfSamples = count;
    shift = spread;
}

float Glow2::sampleWeight(int i, int n)
{
    const float pi = 3.14159265f;
    // The weight peaks at i = n; e.g. n 2 gives 0.25, 0.427, 0.5 and 0.427 for i 0 to 3.
    return (0.5f + 0.5f * std::sin(pi * float(i) / float(2 * n))) / float(n);
}

void Glow2::blurPass(bool vertical)
{
    const int n = halfSamples;
    for (int i = 0; i < 2 * n; ++i) {
        const float offset = Glow::sampleOffset(i, n, shift);
        const float w = sampleWeight(i, n) * alpha;
        quad.resetCorners();
        if (vertical)
            quad.setWindow(0, 0.0f, -offset, 1.0f, 1.0f - offset);
        else
            quad.setWindow(0, -offset, 0.0f, 1.0f - offset, 1.0f);
        // The weight goes in as a grey diffuse colour, which stage 0 multiplies into each sample.
        quad.setColor(Color(w, w, w, 1.0f));
        quad.refresh();
        quad.draw();
    }
}

void Glow2::render(EngineObject*, int pass)
{
    if (!(pass & PASS_FRAME) || !quad.isBuilt())
        return;
    SmartPtr<RenderTarget> kept = captureSources();
    screen.begin();
    screen.overlayStates(true);
    // Stage 0 keeps the default texture x diffuse; the border reads black.
    renderer->setTexture(0, sourceTarget.get());
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_BORDER);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_BORDER);

    bindAndClear(horizontalTarget.get());
    blurPass(false);

    renderer->setTexture(0, horizontalTarget.get());
    bindAndClear(verticalTarget.get());
    blurPass(true);

    composite(verticalTarget.get(), kept.get(), REFRESH_ONLY);
    restore();
}
