/*
 * Builds the sphere field once into a single mesh. init sets the sizes and the cube map and calls
 * buildSpheres, which places every centre, lays a ring-and-segment grid on each sphere and pushes
 * each vertex by pull from all the centres. render builds the display at its first draw and then
 * only draws it.
 */
#include "effects/Effect8.h"

#include "core/MathHelpers.h"
#include "effects/common/PictureCubeMap.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

Effect8::Effect8(Renderer* owner) : Effect(owner) {}

Effect8::~Effect8() = default;

// Two unit vectors at angle θ lie 2 sin(θ/2) apart, so 1.1785 gives θ = 2 asin(0.589).
float Effect8::threshold() { return mathSqrt(2.0f) / 1.2f; }

void Effect8::init()
{
    radius = 40.0f;
    sphereCount = 30;
    resolution = 22;
    time = 0.0;
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = false;
    mesh->addColors(1, false);
    mesh->getColor(0).set(0.5f, 0.5f, 0.5f, 1.0f);
    cubeMap = PictureCubeMap::make(renderer, "HIMMEL");
    buildSpheres();
}

Vector Effect8::sphereCentre(int i) const
{
    const float t = float(time);
    const float fi = float(i);
    const float k = fi / 5.0f + kMathTwoPi;
    // x and z stay within ±550 and y within 0..400.
    return Vector(550.0f * mathSin(k * (77.0f * fi + t) / 100.0f),
                  200.0f * mathCos((55.0f * fi + t) * k / 100.0f) + 200.0f,
                  550.0f * mathCos((33.0f * fi + t) * (k + 1.0f) / 100.0f));
}

Vector Effect8::pull(const Vector& centre, const Vector& direction, const Vector& other)
{
    const Vector w = other - centre;
    // 0 when the vertex points straight at the other sphere, 2 when it points straight away.
    const float apart = (w.getNormalized() - direction).length();
    const float limit = threshold();
    // Against its own centre w is zero, so each share is zero; a not-a-number distance fails this
    // test too.
    if (!(apart < limit))
        return Vector(0.0f, 0.0f, 0.0f);
    // For example, with apart at half the limit: f = 0.5, g = 0.125, and the pull is about 0.0065
    // of w, some 2 units for spheres 300 apart.
    const float f = 1.0f - apart / limit;
    const float g = f * f * f;
    const auto share = [g](float c) { return c * 0.73f * 0.5f * g / 7.0f; };
    return Vector(share(w.x), share(w.y), share(w.z));
}

void Effect8::buildSpheres()
{
    const int n = sphereCount;
    const int r = resolution;
    // With 30 spheres and resolution 22: 29040 triangles and 23 x 22 x 30 = 15180 vertices; the 23
    // rings include both poles, each pole stored once per segment.
    mesh->setTriangleCount(n * r * r * 2);
    mesh->setVertexCount((r + 1) * r * n);
    mesh->setNormalCount((r + 1) * r * n);

    centres.setSize(0);
    for (int i = 0; i < n; ++i)
        centres.add(sphereCentre(i));

    for (int b = 0; b < n; ++b) {
        const int vb = (r + 1) * r * b;
        const int tb = 2 * r * r * b;
        for (int row = 0; row < r; ++row)
            for (int s = 0; s < r; ++s) {
                const int a = vb + row * r + s;
                // The modulo closes the seam: segment 21 joins segment 0 with no duplicate column.
                const int b2 = vb + row * r + (s + 1) % r;
                const int c2 = vb + (row + 1) * r + s;
                const int d2 = vb + (row + 1) * r + (s + 1) % r;
                const int t = tb + 2 * (r * row + s);
                mesh->triangles[t].setVertices(d2, b2, a).normalsFromVertices().setColors(0, 0, 0).setMaterial(0);
                mesh->triangles[t + 1].setVertices(a, c2, d2).normalsFromVertices().setColors(0, 0, 0).setMaterial(0);
            }
        for (int ring = 0; ring <= r; ++ring)
            for (int s = 0; s < r; ++s) {
                const float phi = kMathPi * float(ring) / float(r);
                const float lambda = kMathTwoPi * float(s) / float(r);
                const Vector u(mathSin(lambda) * mathSin(phi), mathCos(phi), mathCos(lambda) * mathSin(phi));
                Vector p = centres[b] + u * radius;
                for (int j = 0; j < n; ++j)
                    p.add(pull(centres[b], u, centres[j]));
                const int v = vb + ring * r + s;
                mesh->vertices[v] = p;
                mesh->normals[v] = u;
            }
    }
    mesh->generateNormals();
    displayDirty = true;
}

void Effect8::render(EngineObject*, int pass)
{
    if (!running || !(pass == PASS_FRAME || pass == PASS_GLOW || pass == PASS_MIRROR || pass == PASS_LAYER))
        return;
    renderer->setRenderState(RS_LIGHTING, 1);
    renderer->setTexture(0, cubeMap.get());
    renderer->setObjectTransform(transform, 0);
    if (displayDirty) {
        mesh->createMeshDisplay(renderer, false);
        displayDirty = false;
    }
    mesh->renderMeshDisplay();
}
