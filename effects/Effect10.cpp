#include "effects/Effect10.h"

#include "core/MathHelpers.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Mesh.h"
#include "scene/RM_Texture.h"

namespace {
// 2 pi as the tube's angle step takes it.
constexpr float kTurn = 6.2831855f;
} // namespace

Effect10::Effect10(Renderer* owner) : Effect(owner) {}

Effect10::~Effect10() = default;

void Effect10::init()
{
    radius = 400.0f;
    rings = 1;
    sides = 15;
    length = 10000.0f;
    repeatAround = 10.0f;
    repeatAlong = 9.0f;
    transform.setIdentity();
    scroll = 0.0f;
    time = 0.0;
    buildTube();
    texture = RM_Texture::global().getTexture("tunnel_alpha");
    meshDirty = true;
}

Vector Effect10::tubeVertex(int ring, int side) const
{
    const float a = kTurn * float(side) / float(sides);
    return Vector(mathSin(a) * radius, mathCos(a) * radius, float(ring) * length / float(rings) - length * 0.5f);
}

void Effect10::buildTube()
{
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->setTextureSetCount(1);
    const int vertexCount = (rings + 1) * sides;
    const int uvCount = (rings + 1) * (sides + 1);
    const int triangleCount = 2 * rings * sides;
    mesh->addVertices(vertexCount, false);
    mesh->addNormals(vertexCount, false);
    mesh->addColors(1, false);
    mesh->addTriangles(triangleCount, false);
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    TextureTriangleSet& uvTriangles = *mesh->getTextureTriangleSet(0);
    uv.addVertices(uvCount, false, 2);
    uvTriangles.addTriangles(triangleCount, false);

    for (int r = 0; r <= rings; ++r) {
        for (int s = 0; s < sides; ++s) {
            const Vector p = tubeVertex(r, s);
            mesh->getVertex(r * sides + s).set(p);
            // Seen from inside: the normals point at the axis.
            mesh->getNormal(r * sides + s).set(-p.getX() / radius, -p.getY() / radius, 0.0f);
        }
        for (int s = 0; s <= sides; ++s)
            uv.getVertex(r * (sides + 1) + s).set(tubeU(s), tubeV(r));
    }
    mesh->getColor(0).set(0.3f, 0.3f, 0.3f, 1.0f);

    auto position = [this](int r, int s) { return r * sides + s % sides; };
    auto coordinate = [this](int r, int s) { return r * (sides + 1) + s; };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < sides; ++s) {
            const int pair = r * sides + s;
            const int corners[2][3][2] = {{{r, s}, {r, s + 1}, {r + 1, s + 1}}, {{r + 1, s + 1}, {r + 1, s}, {r, s}}};
            for (int t = 0; t < 2; ++t) {
                const int(*c)[2] = corners[t];
                mesh->getTriangle(2 * pair + t)
                    .setVertices(position(c[0][0], c[0][1]), position(c[1][0], c[1][1]), position(c[2][0], c[2][1]))
                    .normalsFromVertices()
                    .setColors(0, 0, 0)
                    .setMaterial(0);
                uvTriangles.getTriangle(2 * pair + t)
                    .set(coordinate(c[0][0], c[0][1]), coordinate(c[1][0], c[1][1]), coordinate(c[2][0], c[2][1]));
            }
        }
    }
}

void Effect10::setScroll(float speed)
{
    scroll = float(time * double(speed));
}

float Effect10::scrollOffset(float scrollPosition) const
{
    return mathFmod(scrollPosition, 1.0f) * length / repeatAlong;
}

Matrix Effect10::world() const
{
    Matrix m = transform;
    Vector t = m.getTranslation();
    t.setZ(t.getZ() + scrollOffset(scroll));
    m.setTranslation(t);
    return m;
}

void Effect10::render(EngineObject*, int pass)
{
    if (!running || !mesh || !(pass & (PASS_FRAME | PASS_WATER | PASS_LAYER)))
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    renderer->setObjectTransform(world(), 0);
    renderer->setTexture(0, texture.get());
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    if (meshDirty) {
        meshDirty = false;
        mesh->createMeshDisplay(renderer, false);
    }
    mesh->renderMeshDisplay();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
