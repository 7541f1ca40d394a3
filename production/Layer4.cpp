#include "production/Layer4.h"

#include "scene/passes/SceneCapture.h"
#include "render/EngineContext.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

#include <algorithm>

namespace {

void clearWhole(Renderer* renderer)
{
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
}

} // namespace

Layer4::Geometry Layer4::geometry(float v)
{
    Geometry g;
    g.reducedHalf = 0.5f - 0.5f * v;
    g.crop = 0.5f * v;
    // The texels of the block target across half the crop: one tile per block.
    g.tiles = float(TARGET_SIZE) * (0.5f - std::max(g.crop, 1e-7f));
    return g;
}

Layer4::Layer4(MainPart* owner) : Layer(owner) {}

Layer4::~Layer4()
{
    glowTexture.release();
    blockTarget.release();
    sceneTarget.release();
}

void Layer4::init()
{
    Renderer* renderer = getRenderer();
    screen.setRenderer(renderer);
    quad.build(renderer, 2, true);
    value = 0.0f;
    sceneTarget = renderer->createRenderTarget();
    sceneTarget->create(TARGET_SIZE, TARGET_SIZE);
    blockTarget = renderer->createRenderTarget();
    blockTarget->create(TARGET_SIZE, TARGET_SIZE);
    glowTexture = RM_Texture::global().getTexture("FADEGLOW");
}

void Layer4::update(double) {}

void Layer4::refreshQuad()
{
    if (Mesh* mesh = quad.getMesh())
        mesh->updateMeshDisplay(false, false, true, true);
}

void Layer4::render(EngineObject*, int pass)
{
    if (!active || pass != PASS_FRAME || !quad.isBuilt())
        return;
    Renderer* renderer = getRenderer();
    const Geometry g = geometry(value);

    renderer->disableLights();
    renderer->setRenderState(RS_LIGHTING, 0);
    // The scene without this layer (it draws in the frame's pass only); every state back at
    // its default afterwards.
    SmartPtr<RenderTarget> kept = SceneCapture::capture(renderer, sceneTarget.get(), this, PASS_LAYER);

    setStageFilters(renderer, 0, TEXF_POINT, TEXF_POINT);
    // The quad in eye space in front of the camera, under the screen projection.
    screen.beginAtCamera();
    renderer->setRenderState(RS_ZWRITEENABLE, 0);

    // The reduced copy.
    quad.resetCorners(g.reducedHalf);
    quad.setWindow(0, 0.0f, 0.0f, 1.0f, 1.0f);
    refreshQuad();
    renderer->setTexture(0, sceneTarget.get());
    renderer->setTarget(blockTarget.get());
    clearWhole(renderer);
    quad.draw();

    // The crop that holds it, over the whole screen, with one tile per block (set 1 mirrored
    // against set 0, so every block boundary falls on a whole tile coordinate).
    quad.resetCorners();
    quad.setWindow(0, g.crop, g.crop, 1.0f - g.crop, 1.0f - g.crop);
    quad.setWindow(1, g.tiles, g.tiles, -g.tiles, -g.tiles);
    refreshQuad();
    renderer->setTarget(kept.get());
    renderer->setTexture(0, blockTarget.get());
    renderer->setTexture(1, glowTexture.get());
    renderer->setTextureState(1, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(1, TSS_ADDRESSV, TADDRESS_WRAP);
    renderer->setTextureState(1, TSS_ADDRESSW, TADDRESS_WRAP);
    renderer->setTextureState(1, TSS_COLOROP, TOP_MODULATE2X);
    renderer->setTextureState(1, TSS_COLORARG1, TA_CURRENT);
    renderer->setTextureState(1, TSS_COLORARG2, TA_TEXTURE);
    clearWhole(renderer);
    quad.draw();

    // World 0, stage 0's texture and stage 1's addressing stay as set.
    renderer->setTexture(1, nullptr);
    renderer->setTextureState(1, TSS_COLOROP, TOP_DISABLE);
    screen.restoreFrustum();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    setStageFilters(renderer, 0, TEXF_LINEAR, TEXF_LINEAR);
}
