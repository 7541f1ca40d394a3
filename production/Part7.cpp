/*
 * Builds the rings and the bubble boxes, scatters the boxes and hands both to BoxSphereSection's
 * start; drawEffects adds the boxes over the frame, then restores depth writes and opaque drawing
 * before the rings.
 */
#include "production/Part7.h"

#include "render/RenderState.h"
#include "render/Renderer.h"

const Color Part7::CLEAR_COLOR(0.04f, 0.08f, 0.2f, 1.0f);

Part7::Part7(MainPart* owner) : BoxSphereSection(owner, CLEAR_COLOR) {}

Part7::~Part7() = default;

void Part7::init()
{
    Renderer* renderer = getRenderer();
    effect31 = new Effect31(renderer);
    effect31->init();
    effect31->setRunning(true);
    effect34 = new Effect34(renderer);
    effect34->init("bubble");
    effect34->setRunning(true);
    // The boxes are scattered only after their effect is initialised.
    scatterBoxes(*effect34);
    start(effect31.get(), effect34.get());
}

void Part7::drawEffects(EngineObject* requester, int pass)
{
    Renderer* renderer = getRenderer();
    // The boxes lighten what lies behind them, immediately, without hiding one another.
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCCOLOR);
    // Defer mode is 0 for the boxes alone and is set back to 1 before the rings.
    renderer->setDeferMode(0);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    effect34->render(requester, pass);
    // Depth writes and blending are restored here, so the rings hide one another and are not added
    // over the frame.
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    effect31->render(requester, pass);
}
