/*
 * Grows a random tube mesh of branches at every render and draws it added onto the picture.
 * buildMesh empties the mesh and calls grow for each branch. grow lays segments end to end,
 * appending tube rings through firstSegment and nextSegment, and recursively starts forks at
 * segment ends while the scale allows. Vertex and triangle blocks are appended in call order, and
 * setTriangle places each block's local indices within the mesh.
 */
#include "effects/Effect18.h"

#include "core/MathHelpers.h"
#include "effects/common/EffectStates.h"
#include "effects/common/OneColorMesh.h"
#include "render/Renderer.h"

namespace {

constexpr int kBranches = 10;
constexpr float kSmallestRadius = 0.2f;
// Only branches of this scale or more fork.
constexpr float kForkingScale = 0.9f;

// -1..1 times the limit.
float randomTurn(float limit)
{
    // Example: for limit 0.4, a draw of 0.75 gives 0.2 and a draw of 0 gives -0.4.
    return (2.0f * randomUnit() - 1.0f) * limit;
}

} // namespace

Effect18::Effect18(Renderer* renderer) : Effect(renderer) {}

Effect18::~Effect18() = default;

void Effect18::init()
{
    time = 0.0;
    sides = 3;
    stepLengthMax = 10.0f;
    segments = 5;
    rootRadius = 2.0f;
    bendX = bendY = bendZ = 0.4f;
    forkX = forkY = forkZ = 0.25f;
    mesh = OneColorMesh::create(0.0f, 0.1f, 0.1f);
    // Drawn untextured, whatever the stage holds.
    mesh->getMaterial(0).clearTextureStage = true;
}

void Effect18::buildMesh()
{
    // Counts and bases are reset so the shape is rebuilt from nothing on every call.
    mesh->setVertexCount(0);
    mesh->setNormalCount(0);
    mesh->setTriangleCount(0);
    mesh->resetBases();
    for (int i = 0; i < kBranches; ++i) {
        const float z = randomUnit() - 0.5f;
        const float y = randomUnit() - 0.5f;
        const float x = randomUnit() - 0.5f;
        grow(Vector(0.0f, 0.0f, 0.0f), Vector(x, y, z), rootRadius, 1.0f);
    }
}

Vector Effect18::turned(const Vector& direction, float limitX, float limitY, float limitZ)
{
    Matrix m;
    Vector v = direction;
    m.rotationX(randomTurn(limitX));
    v.transformDirection(m);
    m.rotationY(randomTurn(limitY));
    v.transformDirection(m);
    m.rotationZ(randomTurn(limitZ));
    v.transformDirection(m);
    return v;
}

void Effect18::grow(Vector start, Vector direction, float radius, float scale)
{
    // Only the radius passed in is tested, not scale x radius.
    if (radius < kSmallestRadius)
        return;
    direction.normalize();
    // Ring radius at segment i is (1 - i / segments) x scale x radius. With 5 segments, root
    // radius 2 and scale 1, the rings are 2, 1.6, 1.2, 0.8 and 0.4.
    const float base = scale * radius;
    for (int i = 0; i < segments; ++i) {
        const float stepLength = randomUnit() * stepLengthMax * scale;
        // Every segment turns away from the branch's own direction, not the last segment's.
        Vector step = turned(direction, bendX, bendY, bendZ) * stepLength;
        const Vector end = start + step;
        const float r = (1.0f - float(i) / float(segments)) * base;
        if (i == 0)
            firstSegment(start, end, r);
        else
            nextSegment(start, end, r);

        const int k = randomBelow(7);
        // A fork needs k == 0 (chance 1/7) and scale at least 0.9, so half-scale forks never fork
        // again. randomBelow(4) then gives 0 to 3 forks. k is drawn on every segment either way.
        const int forks = k == 0 && scale >= kForkingScale ? randomBelow(4) : 0;
        // Forks turn from this segment's normalised direction by the smaller fork limits.
        step.normalize();
        for (int f = 0; f < forks; ++f)
            grow(end, turned(step, forkX, forkY, forkZ), r, scale * 0.5f);
        start = end;
    }
}

Matrix Effect18::ringMatrix(const Vector& a, const Vector& b)
{
    Matrix m;
    m.lookAt(a, b, Vector(0.0f, 1.0f, 0.0f));
    m.setTranslation(0.0f, 0.0f, 0.0f);
    return m;
}

Vector Effect18::ringOffset(const Matrix& ring, float radius, int j) const
{
    // For sides = 3 the corners sit at 0, 120 and 240 degrees. Corner 0 starts at (0, radius)
    // before the ring matrix turns it.
    const float angle = float(j) / float(sides) * kMathTwoPi;
    Vector offset(mathSin(angle) * radius, mathCos(angle) * radius, 0.0f);
    return offset.transformDirection(ring);
}

void Effect18::setTriangle(int t, int a, int b, int c)
{
    mesh->getTriangle(t).setVertices(a, b, c).normalsFromVertices().setColors(0, 0, 0).setMaterial(0).addBaseOffsets(
        *mesh);
}

void Effect18::firstSegment(const Vector& a, const Vector& b, float radius)
{
    // For sides = 3 this adds 6 triangles and 6 vertices. Triangles 2j and 2j + 1 make a quad from
    // corners j and jn on ring a and sides + j and sides + jn on ring b.
    mesh->addTriangles(2 * sides, true);
    mesh->addVertices(2 * sides, true);
    const Matrix ring = ringMatrix(a, b);
    for (int j = 0; j < sides; ++j) {
        // jn wraps to 0 after the last corner, which closes the tube.
        const int jn = (j + 1) % sides;
        setTriangle(2 * j, j, sides + j, sides + jn);
        setTriangle(2 * j + 1, sides + jn, jn, j);
        const Vector offset = ringOffset(ring, radius, j);
        mesh->getVertex(j) = a + offset;
        mesh->getVertex(sides + j) = b + offset;
    }
}

void Effect18::nextSegment(const Vector& a, const Vector& b, float radius)
{
    mesh->addTriangles(2 * sides, true);
    // Only one ring of sides vertices is new. The negative indices j - sides reach back into the
    // block before it, and those corners are set to this segment's start with this segment's
    // radius.
    mesh->addVertices(sides, true);
    const Matrix ring = ringMatrix(a, b);
    for (int j = 0; j < sides; ++j) {
        const int jn = (j + 1) % sides;
        setTriangle(2 * j, j - sides, j, jn);
        setTriangle(2 * j + 1, jn, jn - sides, j - sides);
        // The ring before is the last one added, turned to this segment.
        const Vector offset = ringOffset(ring, radius, j);
        mesh->getVertex(j - sides) = a + offset;
        mesh->getVertex(j) = b + offset;
    }
}

void Effect18::render(EngineObject*, int pass)
{
    if (!running || !(pass == PASS_FRAME || pass == PASS_LAYER))
        return;
    // Lighting is switched off and additive states are set before the draw. putBack restores the
    // states afterwards.
    renderer->setRenderState(RS_LIGHTING, 0);
    EffectStates::additive(renderer);
    buildMesh();
    renderer->setObjectTransform(transform, 0);
    // The display is recreated on every render because buildMesh has just replaced the geometry.
    mesh->createMeshDisplay(renderer, false);
    mesh->renderMeshDisplay();
    EffectStates::putBack(renderer, false);
}
