/*
 * Shared helpers for the particle effects: one adds an unlit single-texture material to a set, and
 * the other draws a set with deferring switched off and locked for the length of the draw.
 */
#include "effects/common/ParticleDrawing.h"

#include "effects/common/Particles.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/Material.h"

int ParticleDrawing::addMaterial(Particles& set, const char* texture, int srcBlend, int destBlend, int blendOp)
{
    const int index = set.addMaterials(1);
    Material* material = set.getMaterial(index);
    material->textureNames.add(texture);
    material->twoSided = false;
    material->lighting = false;
    material->srcBlend = srcBlend;
    material->destBlend = destBlend;
    material->blendOp = blendOp;
    return index;
}

void ParticleDrawing::drawAtOnce(Renderer* renderer, Particles& set, bool rebuild)
{
    renderer->setDeferMode(0);
    // While this lock holds, the defer mode 1 that Particles::draw asks for does not take hold.
    renderer->setStateChangeable(CHANGEABLE_DEFERMODE, false);
    if (rebuild)
        set.render();
    else
        set.draw();
    renderer->setStateChangeable(CHANGEABLE_DEFERMODE, true);
    renderer->setDeferMode(1);
}
