/*
 * Drives a full-screen grid whose texture coordinates are displaced by a flow that changes with
 * time, drawn added onto the picture through a screen overlay. update advances time and calls
 * flowStep, which rewrites every vertex's coordinates and sets dirty. render hands the mesh and
 * the dirty flag to the overlay. A near-black tint skips both the coordinate work and the draw.
 * Methods that need the mesh return early while it is missing.
 */
#include "effects/Effect2.h"

#include "core/MathHelpers.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

Effect2::Effect2(Renderer* owner) : Effect(owner), overlay(owner) {}

Effect2::~Effect2() = default;

void Effect2::init(const String& textureName)
{
    grid.depth = 50.0f;
    grid.columns = grid.rows = 60;
    grid.halfWidth = grid.halfHeight = 0.5f;
    grid.textureScale = 0.3f;
    grid.colors = GridDesc::ONE_COLOR;
    grid.color = Color(0.3f, 0.4f, 1.0f, 1.0f);
    time = 0.0;
    mesh = GridMesh::build(grid);
    texture = RM_Texture::global().getTexture(textureName);
    mesh->createMeshDisplay(renderer, true);
}

void Effect2::setColor(Color color)
{
    if (!mesh)
        return;
    mesh->getColor(0).set(color);
    dirty = true;
}

Color Effect2::getColor() const
{
    // Without a mesh the tint is a default Color.
    return mesh ? mesh->getColor(0) : Color();
}

bool Effect2::isBlack() const
{
    const Color tint = getColor();
    // Every channel must be below 0.02. For example, (0.01, 0.01, 0.5) is not black.
    return tint.r < kBlack && tint.g < kBlack && tint.b < kBlack;
}

Effect2::Flow Effect2::flow(int row, int column, float T)
{
    // Row and column are scaled by 1/20, so the 60-cell grid spans three units of the flow's
    // inputs on each axis.
    const float a = float(row) / 20.0f;
    const float b = float(column) / 20.0f;
    const float p = 3.0f * b + 5.0f * a + 2.0f * T;
    const float r = 7.0f * b + 2.0f * a + 3.0f * T;
    Flow out;
    out.u = mathSin(p + mathSin(4.0f * b + 7.0f * a + 9.0f * T)) + mathSin(r + mathSin(5.0f * a + 7.0f * b + 8.0f * T));
    out.v = mathCos(p + mathCos(5.0f * a + 7.0f * b + 6.0f * T)) + mathCos(r + mathCos(9.0f * b + 3.0f * a + 9.0f * T));
    return out;
}

void Effect2::flowStep(float amplitude)
{
    if (!mesh || isBlack())
        return;
    // Flow time runs at a fifth of the effect's time.
    const float T = float(time / 5.0);
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    for (int i = 0; i <= grid.rows; ++i) {
        for (int j = 0; j <= grid.columns; ++j) {
            const Flow f = flow(i, j, T);
            // Example: row 30, column 60 on a 60 x 60 grid with textureScale 0.3 rests at (0.3,
            // 0.15) before the flow offset is added.
            uv.getVertex(GridMesh::vertexIndex(grid, i, j))
                .set(amplitude * f.u + float(j) / float(grid.columns) * grid.textureScale,
                     amplitude * f.v + float(i) / float(grid.rows) * grid.textureScale);
        }
    }
    dirty = true;
}

void Effect2::update(double dt)
{
    if (!running)
        return;
    time += dt;
    // sin(time) swings between -1 and 1, so the displacement grows, vanishes and reverses,
    // crossing zero every pi seconds.
    flowStep(mathSin(float(time)));
}

void Effect2::render(EngineObject*, int pass)
{
    // The pass is tested as bit flags here rather than compared for equality.
    if (!running || !mesh || isBlack() || !(pass & (PASS_FRAME | PASS_LAYER)))
        return;
    overlay.drawAdded(*mesh, texture.get(), dirty);
}
