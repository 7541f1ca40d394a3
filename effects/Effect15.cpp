/*
 * Runs and draws a rippling surface. init sizes a 204 x 204 ripple grid and a 51 x 51 vertex mesh
 * and loads the cube map. update runs the fixed steps the pacer reports, and each step may add a
 * random drop before it advances the ripples. Steps only mark the mesh dirty; the next render
 * copies the current buffer into the vertices once and then draws under the matrix from setMatrix.
 */
#include "effects/Effect15.h"

#include "core/MathHelpers.h"
#include "effects/common/GridMesh.h"
#include "effects/common/OneColorMesh.h"
#include "effects/common/PictureCubeMap.h"
#include "render/Renderer.h"

namespace {

constexpr int kGridCells = 204;
constexpr float kDropChance = 0.03f;
constexpr float kDropRadius = 25.0f;
constexpr float kHeightScale = 40.0f;

} // namespace

Effect15::Effect15(Renderer* renderer) : Effect(renderer) {}

Effect15::~Effect15() = default;

void Effect15::init(const Vector& at)
{
    position = at;
    halfSizeX = halfSizeZ = 500.0f;
    columns = rows = 50;
    cellsPerQuadX = cellsPerQuadZ = 4;
    time = 0.0;
    ripples.reset(kGridCells, kGridCells);
    buildMesh();
    environment = PictureCubeMap::make(renderer, "chrome1");
    meshDirty = true;
    updateMesh();
    mesh->createMeshDisplay(renderer, true);
}

void Effect15::buildMesh()
{
    mesh = OneColorMesh::create(0.55f, 0.55f, 0.99f);
    const int stride = columns + 1;
    mesh->addTriangles(2 * columns * rows, false);
    mesh->addVertices(stride * (rows + 1), false);
    mesh->addNormals(stride * (rows + 1), false);
    // Quad (i, j): (v(i, j), v(i + 1, j), v(i + 1, j + 1)) and (v(i + 1, j + 1), v(i, j + 1), v(i, j)).
    GridMesh::writeTriangles(*mesh, columns, rows, false, true, nullptr);
}

void Effect15::updateMesh()
{
    const int stride = columns + 1;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const float h = ripples.height(cellsPerQuadX * i, cellsPerQuadZ * j);
            mesh->getVertex(j * stride + i)
                .set(float(i) * 2.0f * halfSizeX / float(columns) - halfSizeX, kHeightScale * h,
                     float(j) * 2.0f * halfSizeZ / float(rows) - halfSizeZ);
        }
    mesh->generateNormals();
}

void Effect15::stepRipples()
{
    ripples.step();
    meshDirty = true;
}

void Effect15::addDrop(const Vector& point, float radius)
{
    const float dx = point.x - position.x, dz = point.z - position.z;
    // Cells per unit: 50 / 1000 x 4 = 0.2. A drop at position itself lands on cell (100, 100), and
    // a radius of 25 units becomes 5 cells.
    const float sx = float(columns) / (2.0f * halfSizeX) * float(cellsPerQuadX);
    const float sz = float(rows) / (2.0f * halfSizeZ) * float(cellsPerQuadZ);
    ripples.addDrop((halfSizeX + dx) * sx, (halfSizeZ + dz) * sz, radius * sx, radius * sz, 0.5f * sx, 0.5f * sz);
}

void Effect15::update(double dt)
{
    const int steps = pacer.advance(time, dt, running);
    for (int i = 0; i < steps; ++i) {
        // Each step draws its own chance, and each drop falls at a uniform point of the square
        // around position.
        if (randomUnit() < kDropChance) {
            const float z = randomUnit() * 2.0f * halfSizeZ - halfSizeZ;
            const float x = randomUnit() * 2.0f * halfSizeX - halfSizeX;
            addDrop(position + Vector(x, 0.0f, z), kDropRadius);
        }
        stepRipples();
    }
}

void Effect15::render(EngineObject*, int pass)
{
    // Unlike the frame and layer passes, the water pass is matched by bit, so any pass with that
    // bit set draws.
    if (!running || !(pass == PASS_FRAME || (pass & PASS_WATER) || pass == PASS_LAYER))
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->setDeferMode(0);
    // The six placements of one frame share one refill.
    if (meshDirty) {
        meshDirty = false;
        updateMesh();
        mesh->updateMeshDisplay(true, false, false, true);
    }
    renderer->setTexture(0, environment.get());
    renderer->setObjectTransform(transform, 0);
    mesh->renderMeshDisplay();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
