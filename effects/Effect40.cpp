/*
 * Simulates a cloth as a grid of unit point masses joined by damped springs and draws it as one
 * textured mesh. init lays the nodes flat and builds the mesh once. update splits each frame into
 * equal sub-steps of step, which sums gravity and spring forces, integrates every node, copies the
 * positions into the mesh vertices and pins two corners. Nodes and mesh vertices share indices, so
 * init must run before update or render.
 */
#include "effects/Effect40.h"

#include "core/MathHelpers.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

#include <algorithm>
#include <cmath>

Effect40::Effect40(Renderer* owner) : Effect(owner) {}

Effect40::~Effect40() = default;

void Effect40::init()
{
    time = 0.0;
    columns = rows = 20;
    cellSize = 25.0f;
    const int nodeCount = columns * rows;
    // Two triangles per quad between neighbouring nodes: 2 x 19 x 19 = 722.
    const int triangleCount = 2 * (rows - 1) * (columns - 1);

    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->setTextureSetCount(1);
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    TextureTriangleSet& uvTriangles = *mesh->getTextureTriangleSet(0);
    uv.addVertices(nodeCount, false, 2);
    uvTriangles.addTriangles(triangleCount, false);
    mesh->addTriangles(triangleCount, false);
    mesh->addVertices(nodeCount, false);
    mesh->addColors(nodeCount, false);

    nodes.setSize(nodeCount);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int k = nodeIndex(r, c);
            // With 20 columns and cell 25, column 0 sits at x = -250 and column 19 at x = 225, so
            // the grid is half a cell off centre; u and v run from 0 to 0.95.
            const Vector at((float(c) - 0.5f * float(columns)) * cellSize, (float(r) - 0.5f * float(rows)) * cellSize,
                            0.0f);
            mesh->getVertex(k) = at;
            mesh->getColor(k).set(1.0f, 1.0f, 1.0f, 1.0f);
            uv.getVertex(k).set(float(c) / float(columns), float(r) / float(rows), 0.0f, 0.0f);
            nodes[k].position = at;
            nodes[k].force.set(0.0f, 0.0f, 0.0f);
            nodes[k].velocity.set(0.0f, 0.0f, 0.0f);
        }
    for (int r = 0; r < rows - 1; ++r)
        for (int c = 0; c < columns - 1; ++c) {
            const int k = nodeIndex(r, c);
            const int below = k + columns;
            // i numbers the quads row by row and owns triangles 2i and 2i + 1; texture triangles
            // reuse the mesh's vertex indices because uv, nodes and vertices share numbering.
            const int i = (columns - 1) * r + c;
            mesh->getTriangle(2 * i)
                .setVertices(k, k + 1, below + 1)
                .setMaterial(0)
                .colorsFromVertices()
                .addBaseOffsets(*mesh);
            mesh->getTriangle(2 * i + 1)
                .setVertices(below + 1, below, k)
                .setMaterial(0)
                .colorsFromVertices()
                .addBaseOffsets(*mesh);
            uvTriangles.getTriangle(2 * i).set(k, k + 1, below + 1);
            uvTriangles.getTriangle(2 * i + 1).set(below + 1, below, k);
        }
    mesh->createMeshDisplay(renderer, true);
    texture = RM_Texture::global().getTexture("tunnel");
}

// Plain floats rather than Vector temporaries: this runs ten times per node and step, and
// the sums are the same, term by term.
void Effect40::spring(FVector& a, FVector& b, float restLength)
{
    const float dx = a.position.x - b.position.x, dy = a.position.y - b.position.y, dz = a.position.z - b.position.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float closing = (a.velocity.x - b.velocity.x) * dx + (a.velocity.y - b.velocity.y) * dy +
                          (a.velocity.z - b.velocity.z) * dz;
    // f is negative when the spring is stretched or its ends move apart, pulling a toward b: at
    // length 30, rest 25 and no relative motion, f = -2500 along the unit vector from b to a.
    const float f = -(closing * 4.0f / length + (length - restLength) * 500.0f);
    const float along = 1.0f / length;
    const float fx = dx * along * f, fy = dy * along * f, fz = dz * along * f;
    a.force.x += fx, a.force.y += fy, a.force.z += fz;
    b.force.x -= fx, b.force.y -= fy, b.force.z -= fz;
}

int Effect40::subStepCount(double dt)
{
    // The 1e-4 stops rounding from adding a sub-step at an exact multiple: dt = 1/60 gives
    // ceil(1.6666) = 2 and dt = 0.02 gives 2, not 3; dt = 0 gives 1.
    return std::max(1, int(std::ceil(std::fabs(dt) / kMaxSubStep - 1e-4)));
}

void Effect40::step(float dt)
{
    const float diagonal = cellSize * mathSqrt(2.0f);
    const int count = nodes.getSize();
    for (int k = 0; k < count; ++k)
        nodes[k].force.set(0.0f, 0.0f, -400.0f);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int k = nodeIndex(r, c);
            FVector& n = nodes[k];
            // Every pair of neighbours and diagonal neighbours is visited from both ends, so those
            // springs act twice per step, while each two-cell bending spring centred on k acts
            // once.
            const bool left = c > 0, right = c < columns - 1, up = r > 0, down = r < rows - 1;
            if (left)
                spring(nodes[k - 1], n, cellSize);
            if (up)
                spring(nodes[k - columns], n, cellSize);
            if (right)
                spring(nodes[k + 1], n, cellSize);
            if (down)
                spring(nodes[k + columns], n, cellSize);
            if (up && down)
                spring(nodes[k - columns], nodes[k + columns], 2.0f * cellSize);
            if (left && right)
                spring(nodes[k - 1], nodes[k + 1], 2.0f * cellSize);
            if (left && up)
                spring(nodes[k - columns - 1], n, diagonal);
            if (right && up)
                spring(nodes[k - columns + 1], n, diagonal);
            if (left && down)
                spring(nodes[k + columns - 1], n, diagonal);
            if (right && down)
                spring(nodes[k + columns + 1], n, diagonal);
        }
    for (int k = 0; k < count; ++k) {
        FVector& n = nodes[k];
        // Velocity first, then position from the new velocity (semi-implicit Euler).
        n.velocity.x += n.force.x * dt, n.velocity.y += n.force.y * dt, n.velocity.z += n.force.z * dt;
        n.position.x += n.velocity.x * dt, n.position.y += n.velocity.y * dt, n.position.z += n.velocity.z * dt;
        mesh->getVertex(k) = n.position;
    }
    // The held corners go back after the mesh took the step's positions. The second one hangs
    // one cell to the right of where its node starts.
    const float halfWidth = 0.5f * float(columns) * cellSize;
    const float top = -0.5f * float(rows) * cellSize;
    const Vector held[2] = {Vector(-halfWidth, top, 0.0f), Vector(halfWidth, top, 0.0f)};
    const int heldNodes[2] = {0, columns - 1};
    for (int h = 0; h < 2; ++h) {
        // Zeroing velocity keeps the pinned nodes from carrying motion into the next step; their
        // force is set again when the next step starts.
        FVector& n = nodes[heldNodes[h]];
        n.position = held[h];
        n.velocity.set(0.0f, 0.0f, 0.0f);
        n.force.set(0.0f, 0.0f, 0.0f);
    }
}

void Effect40::update(double dt)
{
    if (!running)
        return;
    const int n = subStepCount(dt);
    // The sub-steps add up to dt: 1/60 s becomes two steps of 1/120 s.
    const float subStep = float(dt / double(n));
    for (int i = 0; i < n; ++i)
        step(subStep);
    time += dt;
}

void Effect40::render(EngineObject*, int pass)
{
    if (!running || pass != PASS_FRAME)
        return;
    // The vertices are already in world space, so the world matrix is identity.
    renderer->setObjectTransform(Matrix(), 0);
    mesh->updateMeshDisplay(false, false, false, true);
    renderer->setTexture(0, texture.get());
    mesh->renderMeshDisplay();
}
