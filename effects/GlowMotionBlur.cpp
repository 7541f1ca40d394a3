/*
 * Runs a feedback loop over two targets on each odd pass: the feedback target is faded by c and
 * takes the copy target scaled by 1 - c, is shown over the bound target, is written turned and
 * zoomed into the copy, and the copy is written back into it. One ScreenQuad serves all five
 * draws, with drawQuad rewriting its corners and grey each time.
 */
#include "effects/GlowMotionBlur.h"

#include "core/MathHelpers.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

GlowMotionBlur::GlowMotionBlur(Renderer* owner) : TargetPairEffect(owner) {}

GlowMotionBlur::~GlowMotionBlur() = default;

void GlowMotionBlur::init(int, float spread)
{
    quad.build(renderer, 1, true);
    createMissingTargets();
    halfSamples = 2;
    shift = spread / 3.0f;
    alpha = 0.2f;
    rotation = 0.0f;
    zoom = 1.0f;
}

GlowMotionBlur::Corner GlowMotionBlur::rotatedCorner(float degrees, float scale, float u, float v)
{
    // The turn is taken with 3.1416, as the effect always has.
    const float a = degrees / 360.0f * 2.0f * 3.1416f;
    const float p = mathCos(a) * scale;
    const float q = mathSin(a) * scale;
    // A rotation by a and a scale about the centre (0.5, 0.5); e.g. 90 degrees and zoom 1 give p
    // near 0 and q near 1, so corner (0, 0) reads at about (0, 1).
    return Corner{0.5f + p * (u - 0.5f) + q * (v - 0.5f), 0.5f - q * (u - 0.5f) + p * (v - 0.5f)};
}

void GlowMotionBlur::drawQuad(float grey, bool turned)
{
    for (int k = 0; k < ScreenQuad::CORNERS; ++k) {
        // Corners 0 to 3 take (0, 0), (1, 0), (1, 1) and (0, 1).
        const float u = (k == 1 || k == 2) ? 1.0f : 0.0f;
        const float v = k >= 2 ? 1.0f : 0.0f;
        const Corner c = turned ? rotatedCorner(rotation, zoom, u, v) : Corner{u, v};
        quad.setCorner(0, k, c.u, c.v);
    }
    quad.setColor(Color(grey, grey, grey, 1.0f));
    quad.refresh();
    quad.draw();
}

void GlowMotionBlur::render(EngineObject*, int pass)
{
    if (!(pass & PASS_FRAME) || !quad.isBuilt())
        return;
    RenderTarget* feedback = firstTarget.get();
    RenderTarget* copy = secondTarget.get();
    const float c = fadeFactor();
    screen.begin();
    // The target bound on entry; the show step draws into it, and it is rebound at the end.
    SmartPtr<RenderTarget> kept = renderer->getTarget();
    renderer->setTarget(feedback);

    // Fade: feedback x c.
    screen.overlayStates(true, BLEND_ZERO, BLEND_SRCCOLOR);
    renderer->setTextureState(0, TSS_COLOROP, TOP_SELECTARG1);
    renderer->setTextureState(0, TSS_COLORARG1, TA_CURRENT);
    drawQuad(c, false);

    // Mix: feedback += copy x (1 - c).
    renderer->setTextureState(0, TSS_COLOROP, TOP_MODULATE);
    renderer->setTextureState(0, TSS_COLORARG1, TA_CURRENT);
    renderer->setTextureState(0, TSS_COLORARG2, TA_TEXTURE);
    renderer->setTexture(0, copy);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    drawQuad(1.0f - c, false);

    // Show: the bound target replaced by the feedback.
    renderer->setTarget(kept.get());
    renderer->setTexture(0, feedback);
    // Blending stays off for the two copy steps too, so each of them replaces its target.
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    drawQuad(1.0f, false);

    // Copy for the next frame, turned and zoomed; black outside the image.
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_BORDER);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_BORDER);
    renderer->setTarget(copy);
    renderer->setTexture(0, feedback);
    drawQuad(1.0f, true);

    // And back into the feedback.
    renderer->setTarget(feedback);
    renderer->setTexture(0, copy);
    drawQuad(1.0f, false);

    // Texture addressing goes back to wrap once the turned copy is done.
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    screen.end();
    renderer->setTarget(kept.get());
}
