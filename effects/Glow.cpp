#include "effects/Glow.h"

#include "render/RenderTarget.h"
#include "render/Renderer.h"

Glow::Glow(Renderer* owner) : GlowBase(owner) {}

Glow::~Glow() = default;

void Glow::init(int, float spread)
{
    quad.build(renderer, 4);
    createMissingTargets();
    halfSamples = 2;
    shift = spread / 3.0f;
    alpha = 0.2f;
}

float Glow::sampleOffset(int i, int n, float spacing) { return float(i - n) * spacing / float(n); }

void Glow::render(EngineObject*, int pass)
{
    if (!(pass & PASS_FRAME) || !quad.isBuilt())
        return;
    const int n = halfSamples;
    SmartPtr<RenderTarget> kept = captureSources();
    screen.begin();
    screen.overlayStates(true);
    setFourSampleStages(sourceTarget.get());

    // Horizontal: one draw sums the 2n samples of every set.
    bindAndClear(horizontalTarget.get());
    quad.setColor(Color(0.0f, 0.0f, 0.0f, alpha));
    for (int i = 0; i < 2 * n; ++i) {
        const float offset = sampleOffset(i, n, shift);
        quad.setWindow(i, -offset, 0.0f, 1.0f - offset, 1.0f);
    }
    quad.rebuild();
    quad.draw();

    // Vertical: set i turns vertical before draw i; the sets after it still carry their
    // horizontal windows, and the 2n draws add up.
    bindFourStages(horizontalTarget.get());
    bindAndClear(verticalTarget.get());
    for (int i = 0; i < 2 * n; ++i) {
        const float offset = sampleOffset(i, n, shift);
        quad.setWindow(i, 0.0f, -offset, 1.0f, 1.0f - offset);
        quad.rebuild();
        quad.draw();
    }

    composite(verticalTarget.get(), kept.get(), REBUILD_AND_RESET_STAGES);
    restore();
}
