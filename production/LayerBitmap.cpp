/*
 * Draws one picture through Effect11 in the frame's pass, with an identity view and object
 * transform and with lighting and fog off; init must run first, because update and render do
 * nothing until the effect exists. For an unblended picture, alpha blending is forced off and
 * locked around the effect's draw, then unlocked.
 */
#include "production/LayerBitmap.h"

#include "core/Matrix.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

LayerBitmap::LayerBitmap(MainPart* owner) : Layer(owner) {}

LayerBitmap::~LayerBitmap() { effect.release(); }

void LayerBitmap::init(const String& textureName, bool isBlended)
{
    effect = new Effect11(getRenderer());
    effect->init(textureName, "einblend1");
    value = 0.0f;
    shown = 0.0f;
    blended = isBlended;
}

void LayerBitmap::update(double dt)
{
    if (active && effect)
        effect->update(dt);
}

void LayerBitmap::render(EngineObject* requester, int pass)
{
    // Runs before the early return, so the shown amount keeps chasing the value in every pass,
    // even while the layer is off.
    smoothShown();
    if (!active || pass != PASS_FRAME || !effect)
        return;
    Renderer* renderer = getRenderer();
    renderer->setRenderState(RS_LIGHTING, 0);
    if (!blended) {
        // The effect asks to blend; the lock turns that request away.
        renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
        renderer->setStateChangeable(RS_ALPHABLENDENABLE, false);
    }
    // The kept view is put back after the draw, so later layers see the scene's camera again.
    const Matrix keptView = renderer->getViewTransform();
    renderer->setViewTransform(Matrix());
    renderer->setObjectTransform(Matrix(), 0);
    renderer->setRenderState(RS_FOGENABLE, 0);
    effect->setBlend(shown);
    effect->render(requester, PASS_FRAME);
    if (!blended)
        renderer->setStateChangeable(RS_ALPHABLENDENABLE, true);
    renderer->setViewTransform(keptView);
}
