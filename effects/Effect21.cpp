/*
 * Builds one grid tile whose heights, shades and texture coordinates are shaped by moving
 * attractors, then draws it additively as a 15 x 15 field of floor tiles plus an upside-down copy
 * of each as a ceiling. init fills the grid description, builds the mesh with a dynamic display
 * and runs a first rebuild. update only advances the clock and sets dirty. render rebuilds and
 * refreshes the display when it finds dirty set, so reshaping happens once per render after an
 * update, not once per update.
 */
#include "effects/Effect21.h"

#include "core/MathHelpers.h"
#include "core/Vector.h"
#include "effects/common/EffectStates.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

#include <algorithm>

Effect21::Effect21(Renderer* owner) : Effect(owner) {}

Effect21::~Effect21() = default;

void Effect21::init()
{
    grid.halfWidth = grid.halfHeight = 400.0f;
    grid.columns = grid.rows = 10;
    grid.depth = 0.0f;
    grid.textureScale = 1.0f;
    grid.colors = GridDesc::COLOR_PER_VERTEX;
    grid.color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    grid.normals = true;
    time = 0.0;
    mesh = GridMesh::build(grid);
    mesh->getMaterial(0).twoSided = true;
    texture = RM_Texture::global().getTexture("dimensionfog_alpha");
    mesh->createMeshDisplay(renderer, true);
    dirty = true;
    // Grows the array by three elements; rebuild, called right below, overwrites every element
    // before anything is drawn.
    attractors.setSize(attractors.getSize() + ATTRACTORS);
    rebuild();
}

// Attractor k moves k + 1 times faster than attractor 0 and, for n = 3, starts a third of a turn
// further on. For example, k = 1 runs x on sin(t + 2.09) and y on cos(1.48 t + 2.09), each
// swinging up to 400 / 1.7, about 235, from the tile's centre.
Effect21TunnelDesc Effect21::attractor(int k, int n, float t) const
{
    const float phaseAngle = float(k) * kMathTwoPi / float(n);
    Effect21TunnelDesc a;
    a.x = mathSin(t / (2.0f / float(k + 1)) + phaseAngle) * grid.halfWidth / 1.7f;
    a.y = mathCos(t / (1.35f / float(k + 1)) + phaseAngle) * grid.halfHeight / 1.7f;
    a.radius = 150.0f;
    a.strength = 70.0f;
    a.phase = t * 0.25f;
    return a;
}

Effect21::Shape Effect21::shape(const Effect21TunnelDesc* list, int n, float x, float z)
{
    float pull = 0.0f;
    float swirl = 0.0f;
    for (int k = 0; k < n; ++k) {
        const Effect21TunnelDesc& a = list[k];
        const float dx = x - a.x;
        const float dz = z - a.y;
        // d is clamped to the radius, so each attractor adds strength x (1 - d / radius): 70 at
        // its centre, 35 at 75 units and nothing from 150 on.
        const float d = std::min(Vector(dx, dz, 0.0f).length(), a.radius);
        pull += (1.0f - d / a.radius) * a.strength;
        swirl += a.phase + mathSin(mathAtan2(dx, dz));
    }
    // With no attractors the sums stay 0 instead of being divided by zero.
    if (n > 0) {
        pull /= float(n);
        swirl /= float(n);
    }
    // Example: a point on one attractor and far from the other two gets pull 70 / 3, about 23.3,
    // height about -5440, shade 0 and u about 4.68. A point far from all of them gets height 0,
    // shade 0.25 and u 0.01.
    Shape out;
    out.pull = pull;
    out.swirl = swirl;
    out.height = -10.0f * pull * pull;
    out.shade = 0.25f * std::max(0.0f, 1.0f - pull / 15.0f);
    out.u = pull / 5.0f + 0.01f;
    out.v = swirl;
    return out;
}

void Effect21::rebuild()
{
    const float t = float(time);
    const int n = attractors.getSize();
    for (int k = 0; k < n; ++k)
        attractors[k] = attractor(k, n, t);
    const float halfDepth = grid.halfHeight;
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    // Walks (rows + 1) x (columns + 1) vertices, 121 with the defaults. With halfDepth 400 and 10
    // rows, row i lies at z = 80 i - 400, from -400 to 400.
    for (int i = 0; i <= grid.rows; ++i) {
        // Row 0 at the near edge now: z runs the other way than the grid's y did.
        const float z = 2.0f * halfDepth * float(i) / float(grid.rows) - halfDepth;
        for (int j = 0; j <= grid.columns; ++j) {
            const float x = GridMesh::x(grid, j);
            const Shape s = shape(attractors.getData(), n, x, z);
            const int k = GridMesh::vertexIndex(grid, i, j);
            mesh->getVertex(k).set(x, s.height, z);
            mesh->getColor(k).set(s.shade, s.shade, s.shade, 1.0f);
            uv.getVertex(k).set(s.u, s.v);
        }
    }
    // The positions moved: face normals anew, and vertex normals summed from zero.
    mesh->setFaceNormalsStale();
    for (int k = 0; k < mesh->getNormalCount(); ++k)
        mesh->getNormal(k).set(0.0f, 0.0f, 0.0f);
    mesh->generateNormals();
}

void Effect21::update(double dt)
{
    if (!running)
        return;
    dirty = true;
    time += dt / 3.0;
}

float Effect21::offsetZ() const
{
    // Example: at time 1 the tiles have scrolled 600; at time 2, 1200 mod 800 = 400. Each wrap
    // moves every tile back by exactly one tile's depth, onto its neighbour's place.
    return mathFmod(float(time * 600.0), 2.0f * grid.halfHeight);
}

Matrix Effect21::tileWorld(int a, int b, bool flip) const
{
    // Always 0: the tiles scroll only along z.
    const float offsetX = mathFmod(0.0f, 2.0f * grid.halfWidth);
    Matrix m;
    // rotationX by pi turns y into -y, so the funnels, which sink to negative heights on the
    // floor, point upwards on the ceiling copy.
    if (flip)
        m.rotationX(kMathPi);
    // Tiles sit 800 apart along x and z; with a and b in -7..7 the field spans 15 tiles each way,
    // all shifted along z by the scroll.
    m.setTranslation(2.0f * grid.halfWidth * float(b) + offsetX, 0.0f, 2.0f * grid.halfHeight * float(a) + offsetZ());
    return m;
}

void Effect21::render(EngineObject*, int pass)
{
    // pass is tested as a bit mask, so a pass value carrying any of these bits also draws.
    if (!running || !mesh || !(pass & (PASS_FRAME | PASS_GLOW | PASS_LAYER)))
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setTexture(0, texture.get());
    if (dirty) {
        dirty = false;
        rebuild();
        mesh->updateMeshDisplay(true, true, true, true);
    }
    EffectStates::additive(renderer);
    // Culling is off because the flipped ceiling copy shows the tile's other face.
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    for (int a = -TILES_OUT; a <= TILES_OUT; ++a) {
        for (int b = -TILES_OUT; b <= TILES_OUT; ++b) {
            renderer->setObjectTransform(tileWorld(a, b, false), 0);
            mesh->renderMeshDisplay();
            renderer->setObjectTransform(tileWorld(a, b, true), 0);
            mesh->renderMeshDisplay();
        }
    }
    EffectStates::putBack(renderer, true);
}
