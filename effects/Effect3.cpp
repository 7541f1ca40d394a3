/*
 * Builds and animates a closed, rippling tube around a ring. init fixes the settings, lays out an
 * N by M vertex grid with its own (N + 1) by (M + 1) texture grid, turns the faces outward and
 * builds the vertices once. update advances the clock, recomputes the tumble, the three amplitude
 * scales and the pulse, and marks the vertices stale. render rebuilds them from ringPoint and
 * tubeRadiusAt, but only in a frame or mirror pass, and needs init to have run first.
 */
#include "effects/Effect3.h"

#include "core/MathHelpers.h"
#include "effects/common/PictureCubeMap.h"
#include "effects/common/TubeGrid.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

#include <utility>

Effect3::Effect3(Renderer* owner) : Effect(owner) {}

Effect3::~Effect3() = default;

void Effect3::init()
{
    time = 0.0;
    transform.setIdentity();
    ringTextureRepeat = 20.0f;
    tubeTextureRepeat = 2.0f;
    ringSegments = 100;
    tubeSegments = 10;
    tubeRadiusMin = 60.0f;
    tubeRadiusMax = 60.0f;
    ringRadius = 150.0f;
    heightWaves = 2;
    heightAmplitude = 288.0f;
    radiusWaves = 3;
    radiusAmplitude = 312.0f;
    tubeWaves = 14;
    pulseAmplitude = 50.0f;
    ribWaves = 4;
    ribAmplitude = 10.0f;
    tubeScale = 1.0f;
    radiusScale = 1.0f;
    heightScale = 1.0f;
    pulse = 0.0f;

    const int n = ringSegments;
    const int m = tubeSegments;
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).lighting = true;
    mesh->setTextureSetCount(1);
    mesh->addTriangles(n * m * 2, false);
    mesh->addVertices(n * m, false);
    mesh->addNormals(n * m, false);
    mesh->addColors(1, false);
    TextureTriangleSet& uvTriangles = *mesh->getTextureTriangleSet(0);
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    uvTriangles.addTriangles(n * m * 2, false);
    uv.addVertices((n + 1) * (m + 1), false, 2);

    TubeGrid::writeTriangles(*mesh, n, m, true);
    // The texture grid has a seam column and row of its own, so the picture wraps whole.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            // k counts two triangles per grid cell; t is the cell's corner in the texture grid,
            // whose rows are m + 1 wide. Example with m = 10, i = 1, j = 0: k = 20, t = 11, giving
            // triangles (11, 12, 23) and (23, 22, 11).
            const int k = 2 * (m * i + j);
            const int t = (m + 1) * i + j;
            uvTriangles.getTriangle(k).set(t, t + 1, t + m + 2).addBaseOffset(*mesh, 0);
            uvTriangles.getTriangle(k + 1).set(t + m + 2, t + m + 1, t).addBaseOffset(*mesh, 0);
        }
    turnOutward(*mesh);
    // With the init values u runs 0 to 2 round the tube and v 0 to 20 along the ring, so i = n and
    // j = m hold the seam's own coordinates.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            uv.getVertex((m + 1) * i + j).set(tubeTextureRepeat * float(j) / float(m),
                                               ringTextureRepeat * float(i) / float(n));
    mesh->getColor(0).set(1.0f, 1.0f, 1.0f, 1.0f);

    texture = RM_Texture::global().getTexture("torus");
    cubeMap = PictureCubeMap::make(renderer, "torus_spec");

    // Leaves dirty set, so the first frame or mirror pass rebuilds once more before drawing.
    rebuildVertices();
    mesh->createMeshDisplay(renderer, true);
}

void Effect3::turnOutward(Mesh& tube)
{
    for (Triangle& triangle : tube.triangles) {
        std::swap(triangle.vertices[0], triangle.vertices[2]);
        std::swap(triangle.normals[0], triangle.normals[2]);
        std::swap(triangle.colors[0], triangle.colors[2]);
    }
    for (TextureTriangle& triangle : tube.getTextureTriangleSet(0)->triangles)
        std::swap(triangle.indices[0], triangle.indices[2]);
}

Vector Effect3::ringPoint(float s) const
{
    // Example with the init values: at s = n / 12, theta = pi / 6 and sin(3 theta) = 1, so r = 312
    // radiusScale + 150; at s = n / 4 the sine is -1.
    const float theta = kMathTwoPi * s / float(ringSegments);
    const float r = mathSin(float(radiusWaves) * theta) * radiusAmplitude * radiusScale + ringRadius;
    return Vector(mathSin(theta) * r, mathSin(float(heightWaves) * theta) * heightAmplitude * heightScale,
                  mathCos(theta) * r);
}

float Effect3::tubeRadiusAt(int i, int j) const
{
    const float phi = kMathTwoPi * float(j) / float(tubeSegments);
    // Only vertices with both steps odd take the pulse, one in four.
    const float bump = (i % 2 == 1 && j % 2 == 1) ? pulse : 0.0f;
    // With tubeRadiusMin equal to tubeRadiusMax, as init sets them, the first term vanishes: the
    // radius is 60 plus the bump plus 10 sin(4 phi), about 5.9 of rib at j = 1 of 10.
    return mathSin(float(tubeWaves) * kMathTwoPi * float(i) / float(ringSegments)) * (tubeRadiusMax - tubeRadiusMin) *
               0.5f * tubeScale +
           (tubeRadiusMax + tubeRadiusMin) * 0.5f + bump + mathSin(float(ribWaves) * phi) * ribAmplitude;
}

void Effect3::rebuildVertices()
{
    const Vector up(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < ringSegments; ++i) {
        Matrix frame;
        // Step n - 1 looks at ringPoint(n), a full turn, which lands back on step 0 and closes the
        // tube.
        frame.lookAt(ringPoint(float(i)), ringPoint(float(i + 1)), up);
        for (int j = 0; j < tubeSegments; ++j) {
            const float phi = kMathTwoPi * float(j) / float(tubeSegments);
            const float rho = tubeRadiusAt(i, j);
            Vector v(mathSin(phi) * rho, mathCos(phi) * rho, 0.0f);
            mesh->getVertex(tubeSegments * i + j) = v.transformPoint(frame);
        }
    }
    // Normals are recomputed on every rebuild, since both the ring and the tube radius move.
    mesh->generateNormals();
    dirty = true;
}

Matrix Effect3::tumble(float t)
{
    Matrix m;
    Matrix r;
    // The angles, in radians, grow linearly: after 155 s the turns are -70, -99 and -123 about x,
    // y and z, composed in that order.
    r.rotationX(-70.0f * t / 155.0f);
    m *= r;
    r.rotationY(-99.0f * t / 155.0f);
    m *= r;
    r.rotationZ(-123.0f * t / 155.0f);
    m *= r;
    m.setTranslation(0.0f, 0.0f, 0.0f);
    return m;
}

float Effect3::pulseAt(float t, float amplitude)
{
    // Example with amplitude 50: t = 2.5 gives phase 0.5 and no pulse; t = 3.5 gives phase 1.5 and
    // the full 50.
    const float phase = mathFmod(t, 2.0f);
    return phase > 1.0f ? mathSin((phase - 1.0f) * kMathPi) * amplitude : 0.0f;
}

void Effect3::update(double dt)
{
    if (!running)
        return;
    time += dt;
    const float t = float(time);
    transform = tumble(t);
    // Periods of 10.35, 7.02 and 13.68 s; each scale runs from -1 to 1, so a negative value flips
    // its ripple.
    tubeScale = mathSin(kMathTwoPi * t / 3.45f / 3.0f);
    radiusScale = mathSin(kMathTwoPi * t / 2.34f / 3.0f);
    heightScale = mathSin(kMathTwoPi * t / 4.56f / 3.0f);
    pulse = pulseAt(t, pulseAmplitude);
    dirty = true;
}

void Effect3::render(EngineObject*, int pass)
{
    if (!running)
        return;
    // Only this branch rebuilds; the glow and layer branch draws whatever the buffers last
    // received.
    if (pass == PASS_FRAME || pass == PASS_MIRROR) {
        renderer->setObjectTransform(transform, 0);
        renderer->setTexture(0, cubeMap.get());
        renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
        renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
        if (dirty) {
            rebuildVertices();
            // Cleared after the rebuild (which marks the vertices new): one rebuild per update.
            dirty = false;
            mesh->updateMeshDisplay(true, false, false, true);
        }
        mesh->renderMeshDisplay();
    } else if (pass == PASS_GLOW || pass == PASS_LAYER) {
        renderer->setObjectTransform(transform, 0);
        renderer->setTexture(0, texture.get());
        renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
        renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
        // Lighting is forced on and locked while the mesh draws, then unlocked and left off,
        // whatever it was before.
        renderer->setRenderState(RS_LIGHTING, 1);
        renderer->setStateChangeable(RS_LIGHTING, false);
        mesh->renderMeshDisplay();
        renderer->setStateChangeable(RS_LIGHTING, true);
        renderer->setRenderState(RS_LIGHTING, 0);
    }
}
