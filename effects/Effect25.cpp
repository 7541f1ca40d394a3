/*
 * Simulates 140 chains of points hanging from one wandering, spinning centre and draws each chain
 * as a ribbon of quads. init sizes the chains, and buildRibbons lays out the triangle indices
 * once. update runs stepStrands for each fixed step the pacer hands out, and each step sets dirty.
 * render then rewrites the vertices through rebuildVertices before drawing, so only
 * rebuildVertices touches vertex positions and normals after init.
 */
#include "effects/Effect25.h"

#include "core/MathHelpers.h"
#include "effects/common/EffectStates.h"
#include "effects/common/OneColorMesh.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

Effect25::Effect25(Renderer* renderer) : Effect(renderer) {}

Effect25::~Effect25() = default;

void Effect25::init()
{
    time = 0.0;
    segmentLength = 9.0f;
    pointsPerArm = 20;
    armsPerRing = 20;
    rings = 7;
    stiffness = 0.7f;
    sideVector.set(1.3f, 1.3f, 0.0f);
    // 7 x 20 = 140 arms, where arm index armsPerRing x r + a is the one stepStrands reads.
    arms.setSize(rings * armsPerRing);
    for (Effect25OneArm& arm : arms) {
        arm.points.setSize(pointsPerArm);
        for (Vector& p : arm.points)
            p.set(0.0f, 0.0f, 0.0f);
    }
    sphereMap = RM_Texture::global().getSphereTexture("fuzzyobj_envi");
    buildRibbons();
    rebuildVertices();
    mesh->createMeshDisplay(renderer, true);
}

void Effect25::buildRibbons()
{
    mesh = OneColorMesh::create(1.0f, 1.0f, 1.0f);
    const int strands = rings * armsPerRing;
    mesh->addTriangles((pointsPerArm - 1) * strands * 2, false);
    mesh->addVertices(strands * pointsPerArm * 2, false);
    mesh->addNormals(strands * pointsPerArm * 2, false);
    for (int s = 0; s < strands; ++s)
        for (int p = 0; p + 1 < pointsPerArm; ++p) {
            // Point k of strand s owns vertices 2k and 2k + 1, and segment p .. p + 1 is the quad
            // v, v + 1, v + 3, v + 2 split into two triangles. Example: strand 0, p = 0 gives
            // triangles (0, 1, 3) and (3, 2, 0).
            const int v = 2 * (pointsPerArm * s + p), t = 2 * ((pointsPerArm - 1) * s + p);
            mesh->getTriangle(t).setVertices(v, v + 1, v + 3).normalsFromVertices().setColors(0, 0, 0).setMaterial(0);
            mesh->getTriangle(t + 1).setVertices(v + 3, v + 2, v).normalsFromVertices().setColors(0, 0, 0)
                .setMaterial(0);
        }
}

void Effect25::rebuildVertices()
{
    Vector side = sideVector;
    // sideVector (1.3, 1.3, 0) has length about 1.84, so each ribbon is about 3.7 units wide.
    side.transformDirection(renderer->getViewTransform());
    for (int s = 0; s < arms.getSize(); ++s)
        for (int j = 0; j < pointsPerArm; ++j) {
            const Vector& point = arms[s].points[j];
            const int k = pointsPerArm * s + j;
            mesh->getVertex(2 * k) = point - side;
            mesh->getVertex(2 * k + 1) = point + side;
        }
    mesh->generateNormals();
}

Vector Effect25::centreAt(float t)
{
    // turn goes round once every 20 s, and each coordinate stays within plus or minus 80.
    const float turn = kMathTwoPi * t / 20.0f;
    return Vector(80.0f * mathSin(mathSin(t / 7.0f) + turn), 80.0f * mathCos(mathSin(t / 5.0f) + turn),
                  80.0f * mathSin(mathSin(t / 3.0f) + kMathTwoPi * t / 7.0f));
}

Matrix Effect25::spinAt(float t)
{
    Matrix x, y, z;
    // Spin rates of about 0.83, 1.94 and 1.39 radians per second about x, y and z.
    x.rotationX(0.25f * 3.33f * t);
    y.rotationY(0.25f * 7.77f * t);
    z.rotationZ(0.25f * 5.55f * t);
    return x * y * z;
}

void Effect25::stepStrands()
{
    const float t = float(time);
    const Vector centre = centreAt(t);
    const Matrix spin = spinAt(t);
    for (int r = 0; r < rings; ++r)
        for (int a = 0; a < armsPerRing; ++a) {
            Matrix around, ring;
            // Arm a of ring r starts along z and is turned by a x 18 degrees about x and r x 360 /
            // 7 degrees about y, then by the ball's spin. This spreads the 140 first segments in
            // different directions.
            around.rotationX(kMathTwoPi * float(a) / float(armsPerRing));
            ring.rotationY(kMathTwoPi * float(r) / float(rings));
            Vector tip(0.0f, 0.0f, segmentLength);
            tip.transformPoint(around * ring * spin);
            Array<Vector>& points = arms[armsPerRing * r + a].points;
            // Only the first two points are set here; the remaining points are left to followChain
            // below.
            points[0] = centre;
            points[1] = centre + tip;
        }
    for (Effect25OneArm& arm : arms)
        arm.followChain(stiffness, segmentLength);
    dirty = true;
}

void Effect25::update(double dt)
{
    // The pacer decides how many fixed steps to run from time, dt and running, and each step is
    // one stepStrands.
    const int steps = pacer.advance(time, dt, running);
    for (int i = 0; i < steps; ++i)
        stepStrands();
}

void Effect25::render(EngineObject*, int pass)
{
    if (!running || !(pass == PASS_FRAME || pass == PASS_GLOW || pass == PASS_LAYER))
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setObjectTransform(transform, 0);
    renderer->setTexture(0, sphereMap.get());
    // Vertices are rebuilt here, not in update, because they depend on this draw's view transform;
    // if no step happened since the last draw, the previous facing is kept.
    if (dirty) {
        rebuildVertices();
        mesh->updateMeshDisplay(true, false, false, true);
        dirty = false;
    }
    mesh->renderMeshDisplay();
    // Restores the render states changed above once the mesh is drawn.
    EffectStates::putBack(renderer, true);
}
