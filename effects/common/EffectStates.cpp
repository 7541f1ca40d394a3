/*
 * Sets the render states for an effect's additive draw and puts the usual ones back afterwards.
 */
#include "effects/common/EffectStates.h"

#include "render/RenderState.h"
#include "render/Renderer.h"

void EffectStates::additive(Renderer* renderer)
{
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setRenderState(RS_BLENDOP, BLENDOP_ADD);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
}

void EffectStates::putBack(Renderer* renderer, bool cull)
{
    // The cull mode is changed only when the caller asks. Blend op, depth writes, blending and
    // defer mode are always reset.
    if (cull)
        renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->setRenderState(RS_BLENDOP, BLENDOP_ADD);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
