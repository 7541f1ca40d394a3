/*
 * Sets the renderer's linear vertex fog at each render. Fog is enabled with colour and range while
 * running and disabled when stopped. Without vertex fog support the states are left alone.
 */
#include "effects/Effect20.h"

#include "core/MathHelpers.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

Effect20::Effect20(Renderer* owner) : Effect(owner) {}

Effect20::~Effect20() = default;

void Effect20::init()
{
    time = 0.0;
    color.set(0.3f, 0.5f, 0.6f, 1.0f);
    near = 2000.0f;
    far = 3000.0f;
}

void Effect20::setNearFar(float nearDistance, float farDistance)
{
    near = nearDistance;
    far = farDistance;
}

void Effect20::render(EngineObject*, int pass)
{
    if (!renderer->getCaps().vertexFog)
        return;
    if (!running) {
        renderer->setRenderState(RS_FOGENABLE, 0);
        return;
    }
    renderer->setRenderState(RS_FOGENABLE, 1);
    // Glow passes get fog colour 0; all other passes get the effect's colour.
    renderer->setRenderState(RS_FOGCOLOR, (pass & PASS_GLOW) ? 0u : color.getARGB());
    renderer->setRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
    renderer->setRenderState(RS_RANGEFOGENABLE, 0);
    // Start and end distances go to the render state as float bit patterns through floatToDWord.
    renderer->setRenderState(RS_FOGSTART, floatToDWord(near));
    renderer->setRenderState(RS_FOGEND, floatToDWord(far));
}
