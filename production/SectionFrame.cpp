/*
 * Starts a section's picture unlit; the lighting stays off for whatever draws after the clear.
 */
#include "production/SectionFrame.h"

#include "render/RenderState.h"
#include "render/Renderer.h"

void SectionFrame::clear(Renderer* renderer, const Color& color)
{
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER | Renderer::CLEAR_STENCIL, color, 0, 1.0f);
}
