/*
 * Wraps an Effect16 that init creates and stops. update runs it, and render hands it the smoothed
 * value and draws it, each only while the layer is on.
 */
#include "production/Layer2.h"

#include "render/RenderPass.h"

Layer2::Layer2(MainPart* owner) : Layer(owner) {}

Layer2::~Layer2() { effect.release(); }

void Layer2::init()
{
    effect = new Effect16(getRenderer());
    effect->init();
    effect->setRunning(false);
    value = 0.0f;
    shown = 0.0f;
}

void Layer2::update(double dt)
{
    if (active && effect)
        effect->update(dt);
}

void Layer2::render(EngineObject* requester, int pass)
{
    smoothShown();
    if (!active || pass != PASS_FRAME || !effect)
        return;
    effect->setLevel(shown);
    effect->render(requester, PASS_FRAME);
}
