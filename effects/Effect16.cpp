/*
 * Darkens the frame with screen-space spots. init adds one holder with SPOTS drawn points and its
 * spot texture. setLevel starts or stops the effect and stores the level. update sets each point's
 * size to its base size plus the level and marks it changed. render rebuilds each holder's mesh
 * and subtracts its texture from the frame, then puts back the render states and the frustum.
 */
#include "effects/Effect16.h"

#include "effects/common/EffectStates.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

Effect16::Effect16(Renderer* owner) : Effect(owner), screen(owner) {}

Effect16::~Effect16() = default;

void Effect16::init()
{
    time = 0.0;
    SmartPtr<Effect16PointHolder> holder = addHolder(SPOT_TEXTURE_SIZE);
    for (int i = 0; i < SPOTS; ++i)
        holder->points.add(Effect16Point::drawn());
}

SmartPtr<Effect16PointHolder> Effect16::addHolder(int textureSize)
{
    SmartPtr<Effect16PointHolder> holder = new Effect16PointHolder();
    holders.add(holder);
    holder->makeTexture(renderer, textureSize);
    return holder;
}

void Effect16::setLevel(float newLevel)
{
    // Any level at or below 1e-7 stops the effect; the level is stored either way.
    setRunning(newLevel > 1e-7f);
    level = newLevel;
}

void Effect16::update(double dt)
{
    if (!running)
        return;
    time += dt;
    for (SmartPtr<Effect16PointHolder>& holder : holders) {
        for (Effect16Point& point : holder->points) {
            // The size is derived from baseSize each time, so a level does not add up over
            // updates.
            point.size = point.baseSize + level;
            point.changed = true;
        }
    }
}

void Effect16::render(EngineObject*, int pass)
{
    if (!running || !(pass & (PASS_FRAME | PASS_LAYER)))
        return;
    screen.beginAtCamera();
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    // With ONE and ONE, reverse subtraction writes destination minus source, so the spots darken
    // what is already drawn.
    renderer->setRenderState(RS_BLENDOP, BLENDOP_REVSUBTRACT);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    for (SmartPtr<Effect16PointHolder>& holder : holders) {
        if (!holder)
            continue;
        holder->buildMesh(renderer);
        // Holders that produce no vertices bind no texture and draw nothing.
        if (holder->mesh->getVertexCount() > 0) {
            renderer->setTexture(0, holder->texture.get());
            holder->mesh->renderMeshDisplay();
        }
    }
    EffectStates::putBack(renderer, true);
    screen.restoreFrustum();
}
