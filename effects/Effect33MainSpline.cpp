/*
 * One tube of the spiral set. Each setter fills its parameter group and raises that group's flag.
 * build checks the flags, samples the curve into rings through getPoint, and creates the mesh and
 * its display. Each render then rebuilds transform from the effect's time and draws the mesh under
 * world matrix 0.
 */
#include "effects/Effect33MainSpline.h"

#include "core/Debug.h"
#include "core/MathHelpers.h"
#include "effects/common/TubeGrid.h"
#include "render/Renderer.h"

namespace {
// How fast the tubes scroll down, units per second.
constexpr float kFallSpeed = 250.0f;
} // namespace

void Effect33MainSpline::setResolution(int newSegments, int newSides)
{
    segments = newSegments;
    sides = newSides;
    parameterSet[RESOLUTION] = true;
}

void Effect33MainSpline::setShape(float newSpiralRadius, float newTubeRadius, float newLength)
{
    spiralRadius = newSpiralRadius;
    tubeRadius = newTubeRadius;
    length = newLength;
    parameterSet[SHAPE] = true;
}

void Effect33MainSpline::setXFrequencies(float f0, float f1, float f2, float f3)
{
    frequencies[0] = f0, frequencies[1] = f1, frequencies[2] = f2, frequencies[3] = f3;
    parameterSet[X_FREQUENCIES] = true;
}

void Effect33MainSpline::setZFrequencies(float f4, float f5, float f6, float f7)
{
    frequencies[4] = f4, frequencies[5] = f5, frequencies[6] = f6, frequencies[7] = f7;
    parameterSet[Z_FREQUENCIES] = true;
}

Vector Effect33MainSpline::getPoint(float t) const
{
    // Each angle is f_k x (t + 1), so at t = 0 it is f_k itself and the frequencies also act as
    // phases.
    float a[8];
    for (int k = 0; k < 8; ++k)
        a[k] = frequencies[k] * t + frequencies[k];
    // Each of x and z averages two nested sines scaled by half the spiral radius, so they stay
    // within plus or minus spiralRadius, while y climbs linearly with t.
    Vector p(0.5f * spiralRadius * (mathSin(a[0] + mathSin(a[2])) + mathSin(a[1] + mathSin(a[3]))), length * t,
             0.5f * spiralRadius * (mathCos(a[5] + mathSin(a[7])) + mathCos(a[4] + mathSin(a[6]))));
    p.transformPoint(transform);
    return p;
}

void Effect33MainSpline::build(Renderer* newRenderer)
{
    for (bool set : parameterSet)
        if (!set) {
            fatalError("some params haven't been set");
            break;
        }
    renderer = newRenderer;
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    // Back faces culled; the cube texture the effect bound stays in force.
    mesh->getMaterial(0).twoSided = false;
    mesh->getMaterial(0).clearTextureStage = false;

    mesh->addColors(1, false);
    mesh->getColor(0).set(1.0f, 1.0f, 1.0f, 1.0f);
    // With 200 segments and 8 sides this gives 201 rings, 1608 vertices and 3200 triangles, and
    // vertex k x sides + j is side j of ring k.
    const int rings = segments + 1;
    mesh->addTriangles(segments * sides * 2, false);
    mesh->addVertices(rings * sides, false);
    mesh->addNormals(rings * sides, false);
    TubeGrid::writeTriangles(*mesh, segments, sides, false);

    for (int k = 0; k <= segments; ++k) {
        // The last ring sits at segments / (segments + 1), short of the curve's end.
        const Vector p = getPoint(float(k) / float(segments + 1));
        const float scale = (k == 0 || k == segments) ? 0.0f : 1.0f;
        for (int j = 0; j < sides; ++j) {
            // Each ring lies flat in the xz plane at the curve point's height rather than across
            // the curve.
            const float angle = float(j) / float(sides) * kMathTwoPi;
            mesh->getVertex(k * sides + j).set(p.x + mathSin(angle) * tubeRadius * scale, p.y,
                                               p.z + mathCos(angle) * tubeRadius * scale);
        }
    }
    mesh->generateNormals();
    mesh->createMeshDisplay(renderer, false);
}

Matrix Effect33MainSpline::placement(float spinSpeed, float length, float time)
{
    Matrix m;
    m.rotationY(spinSpeed * time);
    // With length 20000 at time 100, 25000 mod 20000 = 5000, so the tube sits 5000 units down; it
    // wraps every 80 seconds.
    m.setTranslation(0.0f, -mathFmod(kFallSpeed * time, length), 0.0f);
    return m;
}

void Effect33MainSpline::render(float time)
{
    // transform is set before the mesh check, so getPoint follows the placement even when no mesh
    // was built.
    transform = placement(spinSpeed, length, time);
    if (!mesh)
        return;
    renderer->setObjectTransform(transform, 0);
    mesh->renderMeshDisplay();
}
