/*
 * Adds a full-screen grey equal to the smoothed value. init builds the overlay and a one-layer
 * quad, and in the frame's pass render recolours the quad and draws it additively.
 */
#include "production/Layer3.h"

#include "render/RenderPass.h"
#include "render/Renderer.h"

Layer3::Layer3(MainPart* owner) : Layer(owner) {}

Layer3::~Layer3() = default;

void Layer3::init()
{
    Renderer* renderer = getRenderer();
    overlay = ScreenOverlay(renderer);
    quad.build(renderer, 1, true);
    value = 0.0f;
    shown = 0.0f;
}

void Layer3::update(double) {}

void Layer3::render(EngineObject*, int pass)
{
    smoothShown();
    if (!active || pass != PASS_FRAME || !quad.isBuilt())
        return;
    quad.setColor(Color(shown, shown, shown, 1.0f));
    // The colour changed: the display is refilled before the draw.
    bool dirty = true;
    overlay.drawAdded(*quad.getMesh(), nullptr, dirty);
}
