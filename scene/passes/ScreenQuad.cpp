/*
 * Builds and drives a two-triangle quad mesh for full-screen drawing. build makes four corners,
 * one colour, two triangles and a UV window per texture set, then creates the display. Setters
 * change corners, UVs or colour in the mesh, and refresh or rebuild carry them to the display
 * before draw renders it. Methods that touch the mesh do nothing or return a default until build
 * has run.
 */
#include "scene/passes/ScreenQuad.h"

#include "render/Renderer.h"

namespace {
// Corners run clockwise with y up, as top-left, top-right, bottom-right, bottom-left of a unit
// square centred at the origin.
const float kCornerX[ScreenQuad::CORNERS] = {-0.5f, 0.5f, 0.5f, -0.5f};
const float kCornerY[ScreenQuad::CORNERS] = {0.5f, 0.5f, -0.5f, -0.5f};
} // namespace

// Out-of-range indices give 0 instead of reading past the tables.
float ScreenQuad::cornerX(int k) { return k >= 0 && k < CORNERS ? kCornerX[k] : 0.0f; }

float ScreenQuad::cornerY(int k) { return k >= 0 && k < CORNERS ? kCornerY[k] : 0.0f; }

void ScreenQuad::build(Renderer* newRenderer, int textureSets, bool newDynamic, const Color& color)
{
    renderer = newRenderer;
    dynamic = newDynamic;
    mesh = new Mesh();
    mesh->addVertices(CORNERS, true);
    resetCorners();
    mesh->setMaterialCount(1);
    mesh->addColors(1, true);
    mesh->getColor(0).set(color);
    mesh->addTriangles(2, true);
    // Both triangles use colour 0 and material 0; (0,1,2) and (2,3,0) split the quad along the
    // diagonal from corner 2 to corner 0.
    mesh->getTriangle(0).setVertices(0, 1, 2).setColors(0, 0, 0).setMaterial(0);
    mesh->getTriangle(1).setVertices(2, 3, 0).setColors(0, 0, 0).setMaterial(0);
    mesh->setTextureSetCount(textureSets);
    for (int set = 0; set < textureSets; ++set) {
        mesh->getTextureVertexSet(set)->setCount(CORNERS, 2);
        TextureTriangleSet* triangles = mesh->getTextureTriangleSet(set);
        triangles->setCount(2);
        triangles->getTriangle(0).set(0, 1, 2);
        triangles->getTriangle(1).set(2, 3, 0);
        // Each set starts by mapping the whole texture: u runs 0 to 1 left to right, v runs 0 to 1
        // top to bottom.
        setWindow(set, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    mesh->createMeshDisplay(renderer, dynamic);
}

int ScreenQuad::getTextureSetCount() const { return mesh ? mesh->getTextureSetCount() : 0; }

void ScreenQuad::resetCorners(float half)
{
    if (!mesh)
        return;
    for (int k = 0; k < CORNERS; ++k)
        mesh->getVertex(k).set(2.0f * half * kCornerX[k], 2.0f * half * kCornerY[k], 0.0f);
}

TextureVertex* ScreenQuad::corner(int set, int k) const
{
    // A bad set or corner index gives nullptr, which setCorner ignores and getU and getV turn into
    // 0.
    if (!mesh || set < 0 || set >= mesh->getTextureSetCount() || k < 0 || k >= CORNERS)
        return nullptr;
    return &mesh->getTextureVertexSet(set)->getVertex(k);
}

void ScreenQuad::setWindow(int set, float u0, float v0, float u1, float v1)
{
    setCorner(set, 0, u0, v0);
    setCorner(set, 1, u1, v0);
    setCorner(set, 2, u1, v1);
    setCorner(set, 3, u0, v1);
}

void ScreenQuad::setCorner(int set, int k, float u, float v)
{
    if (TextureVertex* t = corner(set, k))
        t->set(u, v);
}

float ScreenQuad::getU(int set, int k) const
{
    const TextureVertex* t = corner(set, k);
    return t ? t->coords[0] : 0.0f;
}

float ScreenQuad::getV(int set, int k) const
{
    const TextureVertex* t = corner(set, k);
    return t ? t->coords[1] : 0.0f;
}

void ScreenQuad::setColor(const Color& color)
{
    if (mesh)
        mesh->getColor(0).set(color);
}

const Color& ScreenQuad::getColor() const
{
    // A static default, so a reference can be returned before build.
    static const Color none;
    return mesh ? mesh->colors[0] : none;
}

void ScreenQuad::rebuild()
{
    // Recreates the display with the renderer and dynamic flag that build stored.
    if (mesh)
        mesh->createMeshDisplay(renderer, dynamic);
}

void ScreenQuad::refresh()
{
    // Updates the display already created, rather than making a new one as rebuild does.
    if (mesh)
        mesh->updateMeshDisplay(false, true, true, true);
}

void ScreenQuad::draw()
{
    if (mesh)
        mesh->renderMeshDisplay();
}
