/*
 * Builds a view-space grid mesh in init and rewrites its vertex colours and texture coordinates
 * whenever setBlend is called. render hands the mesh and the image to the overlay, passing
 * meshDirty so the overlay knows the vertices changed. setBlend does nothing until init has
 * produced both the mesh and the mask.
 */
#include "effects/Effect11.h"

#include "core/MathHelpers.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

#include <algorithm>

Effect11::Effect11(Renderer* owner) : Effect(owner), overlay(owner) {}

Effect11::~Effect11() = default;

void Effect11::init(const String& textureName, const String& maskName)
{
    grid.columns = grid.rows = 50;
    // The mask is loaded at 51 x 51, one pixel per vertex of the 50 x 50 cell grid.
    mask = loadImage(maskName, nullptr, grid.columns + 1, grid.rows + 1);
    grid.halfWidth = grid.halfHeight = 0.5f;
    grid.textureScale = 1.0f;
    grid.depth = 50.0f;
    grid.colors = GridDesc::COLOR_PER_VERTEX;
    // Black until the first setBlend: nothing is added.
    grid.color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    time = 0.0;
    mesh = GridMesh::build(grid);
    texture = RM_Texture::global().getTexture(textureName);
    mesh->createMeshDisplay(renderer, true);
    meshDirty = true;
}

float Effect11::level(float maskValue, float amount)
{
    // With mask 0.6: amount 0.5 gives 0.1, amount 1 gives 0.6, and amount 2 gives 1.6, clamped to
    // 1.
    return std::clamp(maskValue - 1.0f + amount, 0.0f, 1.0f);
}

Effect11::Coordinates Effect11::wobble(int i, int j, float vertexLevel) const
{
    const int k = 3 * j + i;
    // Neighbouring vertices get phases k / 9 apart. With i = 2, j = 1: k = 5, so a = 3 time +
    // 0.56.
    const float a = float(3.0 * time + double(k) / 9.0);
    const float off = 1.0f - vertexLevel;
    const float columns = float(grid.columns), rows = float(grid.rows);
    // The circle's radius is (1 - level) of one cell in texture space. At level 0 that is 1/50 =
    // 0.02; at level 1 the vertex sits at rest.
    return Coordinates{float(i) / columns + mathSin(a) * off / columns, float(j) / rows + mathCos(a) * off / rows};
}

void Effect11::setBlend(float amount)
{
    if (!mesh || !mask)
        return;
    // Guards the index against a mask smaller than the grid.
    const int pixels = mask->getWidth() * mask->getHeight();
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    for (int j = 0; j <= grid.rows; ++j) {
        for (int i = 0; i <= grid.columns; ++i) {
            const int index = GridMesh::vertexIndex(grid, j, i);
            // The mask is made at one pixel per vertex; a missing pixel reads black.
            const std::uint32_t pixel = index < pixels ? mask->getPixels()[index] : 0u;
            // Only the lowest byte of the pixel is read, scaled to 0..1.
            const float m = float(pixel & 0xFFu) / 255.0f;
            const float l = level(m, amount);
            mesh->getColor(index).set(l, l, l, 1.0f);
            const Coordinates c = wobble(i, j, l);
            uv.getVertex(index).set(c.u, c.v);
        }
    }
    // Tells the overlay to refresh the display with the new colours and coordinates.
    meshDirty = true;
}

void Effect11::render(EngineObject*, int pass)
{
    if (!running || !mesh || !(pass & (PASS_FRAME | PASS_LAYER)))
        return;
    overlay.drawAdded(*mesh, texture.get(), meshDirty);
}
