#include "effects/Effect30.h"

#include "core/MathHelpers.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/nodes/OneMesh.h"
#include "scene/RM_Object.h"
#include "scene/mesh/RM_Texture.h"

namespace {

// value / 1000 modulo 1, value being a 32-bit product that wrapped, read as signed. The
// products are made unsigned, so wrapping is defined.
float wrappedOrigin(std::uint32_t product)
{
    return mathFmod(float(std::int32_t(product)) / 1000.0f, 1.0f);
}

// The unit normal of a triangle's plane (corners in order), for corners whose mesh has no
// normal of its own.
Vector faceNormal(const Vector& a, const Vector& b, const Vector& c)
{
    Vector n;
    n.cross(b - a, c - a);
    n.normalize();
    return n;
}

bool cornersWithin(const Triangle& tri, int vertexCount)
{
    for (int c = 0; c < 3; ++c)
        if (tri.vertices[c] < 0 || tri.vertices[c] >= vertexCount)
            return false;
    return true;
}

} // namespace

Effect30::Effect30(Renderer* owner) : Effect(owner) {}

Effect30::~Effect30() = default;

void Effect30::init(const String& sceneName)
{
    time = 0.0;
    scene = RM_Object::global().getObject(sceneName);
    texture = RM_Texture::global().getTexture("fur_alpha+fur_alpha");
    shellCount = SHELLS;
    shellDepth = 0.5f;
    textureScale = 1.0f / 120.0f;
    buildShells();
}

float Effect30::originU(int t)
{
    const std::uint32_t u = std::uint32_t(t);
    return wrappedOrigin((u + 1u) * u * u);
}

float Effect30::originV(int t)
{
    const std::uint32_t u = std::uint32_t(t);
    return wrappedOrigin((u * u + 1u) * u * u);
}

void Effect30::buildShells()
{
    shells.setSize(0);
    if (!scene)
        return;
    const int n = scene->getOneMeshCount();
    shells.setSize(n);
    for (int i = 0; i < n; ++i) {
        SmartPtr<Mesh> source = scene->getMesh(i);
        // A node without geometry (a group, a sphere marker) keeps its entry empty.
        if (!source || source->getVertexCount() == 0 || source->getTriangleCount() == 0)
            continue;
        shells[i] = buildShell(*source, scene->getOneMesh(i)->getWorldMatrix());
    }
}

SmartPtr<Mesh> Effect30::buildShell(Mesh& source, const Matrix& world) const
{
    const int v = source.getVertexCount();
    const int t = source.getTriangleCount();
    const int count = shellCount;

    SmartPtr<Mesh> shell = new Mesh();
    Mesh& m = *shell;
    m.setMaterialCount(1);
    m.getMaterial(0).twoSided = false;
    m.getMaterial(0).clearTextureStage = false;
    m.addTriangles(count * t, false);
    m.addVertices(count * v, false);
    m.addNormals(v, false);
    m.addColors(count, false);
    m.setTextureSetCount(1);
    TextureVertexSet& uv = *m.getTextureVertexSet(0);
    TextureTriangleSet& uvTriangles = *m.getTextureTriangleSet(0);
    uv.addVertices(3 * count * t, false, 2);
    uvTriangles.addTriangles(count * t, false);

    // One normal per vertex: later triangles overwrite earlier ones. A corner whose normal
    // index lies outside the source's normals takes its face's normal instead. A triangle
    // whose corners lie outside the vertices (only damaged data has one) is read nowhere:
    // its shells get no corners, and the display leaves them out.
    const int sourceNormals = source.getNormalCount();
    for (int k = 0; k < t; ++k) {
        const Triangle& tri = source.triangles[k];
        if (!cornersWithin(tri, v))
            continue;
        for (int c = 0; c < 3; ++c) {
            const int index = tri.normals[c];
            m.normals[tri.vertices[c]] =
                index >= 0 && index < sourceNormals
                    ? source.normals[index]
                    : faceNormal(source.vertices[tri.vertices[0]], source.vertices[tri.vertices[1]],
                                 source.vertices[tri.vertices[2]]);
        }
    }
    for (int c = 0; c < count; ++c)
        m.colors[c].set(1.0f, 1.0f, 1.0f, 1.0f);

    for (int s = 0; s < count; ++s)
        for (int k = 0; k < t; ++k) {
            const Triangle& tri = source.triangles[k];
            const int index = t * s + k;
            uvTriangles.triangles[index].set(3 * index, 3 * index + 1, 3 * index + 2);
            Triangle& out = m.triangles[index];
            out.setColors(s, s, s).setMaterial(0);
            if (cornersWithin(tri, v))
                out.setVertices(v * s + tri.vertices[0], v * s + tri.vertices[1], v * s + tri.vertices[2])
                    .setNormals(tri.vertices[0], tri.vertices[1], tri.vertices[2]);
            else
                out.setVertices(-1, -1, -1);
        }

    // The normals are turned by the world matrix but not renormalised: a scaled node spaces
    // its shells by its scale.
    for (int k = 0; k < v; ++k) {
        Vector surface = source.vertices[k];
        surface.transformPoint(world);
        Vector out = m.normals[k];
        out.transformDirection(world);
        for (int s = 0; s < count; ++s)
            m.vertices[v * s + k] = surface + out * (float(s) / float(count)) * shellDepth;
    }

    for (int k = 0; k < t; ++k) {
        const Triangle& tri = source.triangles[k];
        if (!cornersWithin(tri, v))
            continue;
        Vector p0 = source.vertices[tri.vertices[0]];
        Vector p1 = source.vertices[tri.vertices[1]];
        Vector p2 = source.vertices[tri.vertices[2]];
        p0.transformPoint(world);
        p1.transformPoint(world);
        p2.transformPoint(world);
        const float e1 = (p1 - p0).length();
        const float e2 = (p2 - p0).length();
        float cosine = (p1 - p0).getNormalized().dot((p2 - p0).getNormalized());
        // Rounding can carry the cosine of a sliver just past 1.
        cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
        const float alpha = mathAcos(cosine);
        const float su = originU(k);
        const float sv = originV(k);
        for (int s = 0; s < count; ++s) {
            const int first = 3 * (t * s + k);
            uv.vertices[first].set(su, sv);
            uv.vertices[first + 1].set(su + e1 * textureScale, sv);
            uv.vertices[first + 2].set(su + mathCos(alpha) * e2 * textureScale, sv + mathSin(alpha) * e2 * textureScale);
        }
    }

    shell->createMeshDisplay(renderer, false);
    return shell;
}

void Effect30::render(EngineObject*, int pass)
{
    if (!running || !(pass == PASS_FRAME || pass == PASS_LAYER) || !scene)
        return;
    scene->update(time);
    scene->render(transform);

    renderer->setObjectTransform(transform, 0);
    renderer->setTexture(0, texture.get());
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    for (SmartPtr<Mesh>& shell : shells)
        if (shell)
            shell->renderMeshDisplay();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
