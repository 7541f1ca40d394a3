/*
 * Switches a renderer between the scene's view and a fixed screen projection. begin or
 * beginAtCamera saves the view and frustum and installs the screen frustum; overlayStates sets
 * blend and depth states for drawing over the image; end restores all of it. Calls must pair begin
 * with end, since only one saved view and one saved frustum are kept.
 */
#include "scene/passes/ScreenPass.h"

#include "render/Renderer.h"

Frustum ScreenPass::screenFrustum()
{
    Frustum frustum(-1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1000.0f, true);
    frustum.setUseAspect(false);
    return frustum;
}

void ScreenPass::begin()
{
    keptView = renderer->getViewTransform();
    renderer->setObjectTransform(Matrix(), 0);
    renderer->setViewTransform(Matrix());
    keptFrustum = renderer->getFrustum();
    renderer->setFrustum(screenFrustum());
}

void ScreenPass::beginAtCamera()
{
    keptView = renderer->getViewTransform();
    renderer->setObjectTransform(keptView, 0);
    keptFrustum = renderer->getFrustum();
    renderer->setFrustum(screenFrustum());
}

void ScreenPass::restoreFrustum() { renderer->setFrustum(keptFrustum); }

void ScreenPass::restoreView() { renderer->setViewTransform(keptView); }

void ScreenPass::overlayStates(bool blending, int srcBlend, int destBlend)
{
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, blending ? 1 : 0);
    renderer->setRenderState(RS_SRCBLEND, uint32_t(srcBlend));
    renderer->setRenderState(RS_DESTBLEND, uint32_t(destBlend));
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    renderer->setDeferMode(0);
}

void ScreenPass::end()
{
    restoreFrustum();
    // These restore values are fixed rather than saved, so states set before overlayStates are not
    // brought back.
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    restoreView();
}
