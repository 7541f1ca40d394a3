/*
 * The steps that a glow's render takes. captureSources draws the pass-4 scene into sourceTarget
 * and returns the target that was bound. setFourSampleStages or bindFourStages puts a texture on
 * stages 0 to 3 for a four-sample draw. bindAndClear prepares each blur target, composite adds the
 * result onto the kept target, and restore puts stage 0 addressing and the screen pass back.
 */
#include "effects/common/GlowBase.h"

#include "scene/passes/SceneCapture.h"
#include "render/EngineContext.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

GlowBase::GlowBase(Renderer* owner) : PostEffect(owner), screen(owner) {}

GlowBase::~GlowBase() = default;

void GlowBase::setTargets(const SmartPtr<RenderTarget>& horizontal, const SmartPtr<RenderTarget>& vertical,
                          const SmartPtr<RenderTarget>& source)
{
    horizontalTarget = horizontal;
    verticalTarget = vertical;
    sourceTarget = source;
}

void GlowBase::createMissingTargets()
{
    // Only null targets are created. Ones handed over by setTargets stay as they are and may be
    // shared.
    for (SmartPtr<RenderTarget>* target : {&horizontalTarget, &verticalTarget, &sourceTarget}) {
        if (*target)
            continue;
        *target = renderer->createRenderTarget();
        (*target)->create(TARGET_SIZE, TARGET_SIZE);
    }
}

SmartPtr<RenderTarget> GlowBase::captureSources()
{
    return SceneCapture::capture(renderer, sourceTarget.get(), this, PASS_GLOW);
}

void GlowBase::setFourSampleStages(RenderTexture* texture)
{
    for (int stage = 0; stage < 4; ++stage) {
        renderer->setTexture(stage, texture);
        // Each stage gives current colour + current alpha x its sample, and ALPHAOP keeps that
        // alpha. The quad's alpha therefore weights every sample alike.
        renderer->setTextureState(stage, TSS_COLOROP, TOP_MODULATEALPHA_ADDCOLOR);
        renderer->setTextureState(stage, TSS_COLORARG1, TA_CURRENT);
        renderer->setTextureState(stage, TSS_COLORARG2, TA_TEXTURE);
        renderer->setTextureState(stage, TSS_ALPHAOP, TOP_SELECTARG1);
        renderer->setTextureState(stage, TSS_ALPHAARG1, TA_CURRENT);
        renderer->setTextureState(stage, TSS_ADDRESSU, TADDRESS_BORDER);
        renderer->setTextureState(stage, TSS_ADDRESSV, TADDRESS_BORDER);
    }
}

void GlowBase::bindFourStages(RenderTexture* texture)
{
    for (int stage = 0; stage < 4; ++stage)
        renderer->setTexture(stage, texture);
}

void GlowBase::bindAndClear(RenderTarget* target)
{
    renderer->setTarget(target);
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
}

void GlowBase::composite(RenderTexture* blurred, RenderTarget* kept, CompositeStyle style)
{
    renderer->setTexture(0, blurred);
    renderer->setTarget(kept);
    quad.resetCorners();
    quad.setWindow(0, 0.0f, 0.0f, 1.0f, 1.0f);
    quad.setColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    // REBUILD_AND_RESET_STAGES gives the renderer's default stage states before the draw.
    // REFRESH_ONLY refills the display and leaves the stage states as they were set.
    if (style == REBUILD_AND_RESET_STAGES) {
        quad.rebuild();
        renderer->resetTextureStates();
    } else {
        quad.refresh();
    }
    quad.draw();
}

void GlowBase::restore()
{
    // The border addressing set for the blur is undone here on stage 0 only.
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    screen.end();
}
