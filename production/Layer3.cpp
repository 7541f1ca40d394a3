#include "production/Layer3.h"

#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/Mesh.h"

Layer3::Layer3(MainPart* owner) : Layer(owner) {}

Layer3::~Layer3() = default;

void Layer3::init()
{
    Renderer* renderer = getRenderer();
    screen.setRenderer(renderer);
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
    Renderer* renderer = getRenderer();
    quad.setColor(Color(shown, shown, shown, 1.0f));
    quad.getMesh()->updateMeshDisplay(false, true, false, false);
    screen.beginAtCamera();
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    renderer->setTexture(0, nullptr);
    quad.draw();
    screen.restoreFrustum();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
