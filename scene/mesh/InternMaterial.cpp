/*
 * Builds the draw-time copy of a mesh material and switches renderer state around each draw: apply
 * sets textures, blending, the lighting colours and culling, and restore undoes them. Restore does
 * not bring back what was set before apply; it resets to fixed values (blending off, add op, depth
 * writes on, counter-clockwise culling), so the two calls must bracket a single draw.
 */
#include "scene/mesh/InternMaterial.h"

#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/Material.h"

InternMaterial::InternMaterial(const Material& material, int index)
    : lighting(material.lighting),
      clearTextureStage(material.clearTextureStage),
      srcBlend(material.srcBlend),
      destBlend(material.destBlend),
      blendOp(material.blendOp),
      twoSided(material.twoSided),
      materialIndex(index)
{
    colors.diffuse = material.diffuse;
    colors.ambient = material.ambient;
    colors.specular = material.specular;
    colors.emissive = material.emissive;
    colors.power = material.power;
    // Each texture name becomes its own InternTexture, so entry i is the one apply binds to stage
    // i.
    const int n = material.textureNames.getSize();
    textures.setSize(n);
    for (int i = 0; i < n; ++i)
        textures[i] = new InternTexture(material.textureNames[i]);
}

void InternMaterial::apply(Renderer* renderer)
{
    // Without textures the caller's bindings stay, unless the material clears stage 0.
    if (textures.getSize() == 0) {
        if (clearTextureStage)
            renderer->setTexture(0, nullptr);
    } else {
        // Entries past the renderer's stage count are never bound, and a null entry leaves its
        // stage as it was.
        for (int i = 0; i < textures.getSize() && i < Renderer::STAGE_COUNT; ++i)
            if (textures[i])
                textures[i]->bind(renderer, i);
    }
    // A non-zero blend op turns on blending with the material's own factors and stops depth writes
    // while it draws.
    if (blendOp != 0) {
        renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
        renderer->setRenderState(RS_BLENDOP, uint32_t(blendOp));
        renderer->setRenderState(RS_SRCBLEND, uint32_t(srcBlend));
        renderer->setRenderState(RS_DESTBLEND, uint32_t(destBlend));
        renderer->setRenderState(RS_ZWRITEENABLE, 0);
    }
    if (lighting) {
        renderer->setMaterial(colors);
        renderer->setRenderState(RS_LIGHTING, 1);
    }
    // Two-sided materials draw both faces; the others cull counter-clockwise triangles.
    renderer->setRenderState(RS_CULLMODE, twoSided ? CULL_NONE : CULL_CCW);
}

void InternMaterial::restore(Renderer* renderer)
{
    for (int i = 0; i < textures.getSize() && i < Renderer::STAGE_COUNT; ++i)
        if (textures[i])
            textures[i]->endDraw();
    if (lighting)
        renderer->setRenderState(RS_LIGHTING, 0);
    if (blendOp != 0) {
        renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
        renderer->setRenderState(RS_BLENDOP, BLENDOP_ADD);
        renderer->setRenderState(RS_ZWRITEENABLE, 1);
    }
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
}
