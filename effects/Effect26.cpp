/*
 * Simulates a hanging, wind-blown cloth built from one strand of points per column, and draws it
 * as a textured grid mesh. init lays the strands straight up, builds the mesh's triangles and UVs
 * once, fills the vertices and creates the display, so it must run before update or render. Each
 * update advances time and calls step, which pins each strand's first two points to the anchor
 * line, adds the wind and runs the strand's chain pass. render copies the points into the mesh and
 * draws it.
 */
#include "effects/Effect26.h"

#include "core/MathHelpers.h"
#include "effects/common/GridMesh.h"
#include "effects/common/OneColorMesh.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

namespace {

// Scales each wind vector in step, so a windAmplitude of 5 moves a point by at most 1.5 per step
// on x and y.
constexpr float kWindScale = 0.3f;

} // namespace

Effect26::Effect26(Renderer* renderer) : Effect(renderer) {}

Effect26::~Effect26() = default;

float Effect26::spread(int i, int count)
{
    // Example: spread(2, 5) = 2 / 4 = 0.5. With a count of 1 the guard avoids a division by zero.
    return count > 1 ? float(i) / float(count - 1) : 0.0f;
}

void Effect26::init(const String& textureName, int columnCount, int rowCount, float columnSpacing, float length,
                    float stiff, float amplitude, float v0, float v1)
{
    time = 0.0;
    columns = columnCount;
    rows = rowCount;
    spacing = columnSpacing;
    segmentLength = length;
    stiffness = stiff;
    windAmplitude = amplitude;
    texV0 = v0;
    texV1 = v1;
    vertexOffset.set(0.0f, 200.0f, 0.0f);
    arms.setSize(columns);
    for (int c = 0; c < columns; ++c) {
        // Centres the columns on x = 0 over a width of spacing x columns. With 5 columns and
        // spacing 6, x runs -15, -7.5, 0, 7.5, 15.
        const float x = -spacing * float(columns) / 2.0f + spread(c, columns) * spacing * float(columns);
        Array<Vector>& points = arms[c].points;
        points.setSize(rows);
        // Each strand starts straight along +y, with point j at height j x segmentLength.
        for (int j = 0; j < rows; ++j)
            points[j].set(x, float(j) * segmentLength, 0.0f);
    }
    texture = RM_Texture::global().getTexture(textureName);
    // buildCloth must come before rebuildVertices, which writes into the vertices it allocates,
    // and both must come before the display is created.
    buildCloth();
    rebuildVertices();
    mesh->createMeshDisplay(renderer, true);
}

void Effect26::buildCloth()
{
    mesh = OneColorMesh::create(1.0f, 1.0f, 1.0f);
    mesh->setTextureSetCount(1);
    TextureVertexSet* uv = mesh->getTextureVertexSet(0);
    TextureTriangleSet* uvTriangles = mesh->getTextureTriangleSet(0);
    // A single row or column gives no quads, and so no triangles.
    const int quads = rows > 1 && columns > 1 ? (rows - 1) * (columns - 1) : 0;
    mesh->addTriangles(2 * quads, false);
    uvTriangles->addTriangles(2 * quads, false);
    // The strands' points laid out row by row make a grid of (columns - 1) x (rows - 1) quads.
    if (quads > 0)
        GridMesh::writeTriangles(*mesh, columns - 1, rows - 1, false, true, uvTriangles);
    mesh->addVertices(columns * rows, false);
    mesh->addNormals(columns * rows, false);
    uv->addVertices(columns * rows, false, 2);
    // u runs along the strand by row, and v spreads texV0..texV1 across the columns. For example,
    // texV1 = 0.25 with 5 columns gives v = 0, 0.0625, ..., 0.25.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            uv->getVertex(columns * r + c).set(spread(r, rows), texV0 + (texV1 - texV0) * spread(c, columns));
}

void Effect26::rebuildVertices()
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            mesh->getVertex(columns * r + c) = arms[c].points[r] + vertexOffset;
    // The normals are regenerated each time because the points move on every step.
    mesh->generateNormals();
}

Vector Effect26::wind(float u, float v, float t, float amplitude)
{
    return Vector(amplitude * mathSin(mathSin(3.3f * u + 4.33f * t + 2.1f * v) + 2.2f * u + 4.0f * t + 3.0f * v),
                  amplitude * mathSin(mathSin(2.57f * u + 2.33f * t + 3.07f * v) + 1.3f * u + 5.0f * t + 1.5f * v),
                  mathSin(amplitude * mathSin(1.89f * u + 1.74f * t + 1.3f * v) + 2.55f * u + 3.33f * t + 1.7f * v));
}

void Effect26::step()
{
    const float t = float(time);
    for (int c = 0; c < columns; ++c) {
        // Strand c's root lies spread(c) of the way from anchorA to anchorB, so the first and last
        // strands sit exactly on the anchors.
        const Vector root = anchorA + (anchorB - anchorA) * spread(c, columns);
        Array<Vector>& points = arms[c].points;
        // The j < rows check keeps a one-row cloth in range. Both of the first two points are
        // reset to the root on every step.
        for (int j = 0; j < 2 && j < rows; ++j)
            points[j] = root;
    }
    // The wind takes c / columns and r / rows, not spread, so its fractions stay below 1. The
    // pinned points receive the wind too, after they have been pinned.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            arms[c].points[r].add(wind(float(c) / float(columns), float(r) / float(rows), t, windAmplitude) * kWindScale);
    // The chain pass comes last, so it works on the points as the wind left them.
    for (Effect26OneArm& arm : arms)
        arm.followChain(stiffness, segmentLength);
    dirty = true;
}

void Effect26::update(double dt)
{
    if (!running)
        return;
    time += dt;
    step();
}

void Effect26::render(EngineObject*, int pass)
{
    const bool handled = pass == PASS_FRAME || pass == PASS_WATER || pass == PASS_GLOW || pass == PASS_MIRROR ||
                         pass == PASS_LAYER;
    if (!running || !handled)
        return;
    // Lighting is off and the world is identity: the vertices already hold their drawing
    // positions, offset by vertexOffset.
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setObjectTransform(Matrix(), 0);
    renderer->setTexture(0, texture.get());
    // The flag is never cleared: once it has stepped, every render rebuilds.
    if (dirty) {
        rebuildVertices();
        mesh->updateMeshDisplay(true, false, false, true);
    }
    mesh->renderMeshDisplay();
}
