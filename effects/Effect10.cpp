/*
 * Builds a tube mesh once in init and draws it additively, placed by world(). world() combines the
 * stored transform, set with setMatrix, and a z shift derived from scroll, set with setScroll. The
 * mesh's display is created during the first render after init, when meshDirty is still set. Z
 * writes, blending and defer mode are switched for the draw and put back afterwards.
 */
#include "effects/Effect10.h"

#include "core/MathHelpers.h"
#include "effects/common/TubeGrid.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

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
    // The angle goes once around over sides steps. Side 15 would give a = 2 pi, the same point as
    // side 0.
    const float a = kMathTwoPi * float(side) / float(sides);
    // z runs from -length/2 at ring 0 to +length/2 at ring rings. With 1 ring, that is -5000 and
    // 5000.
    return Vector(mathSin(a) * radius, mathCos(a) * radius, float(ring) * length / float(rings) - length * 0.5f);
}

void Effect10::buildTube()
{
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->setTextureSetCount(1);
    // With 1 ring and 15 sides: 30 positions, 32 texture vertices (one extra seam column per ring)
    // and 30 triangles.
    const int vertexCount = (rings + 1) * sides;
    const int uvCount = (rings + 1) * (sides + 1);
    const int triangleCount = 2 * rings * sides;
    mesh->addVertices(vertexCount, false);
    mesh->addNormals(vertexCount, false);
    // One colour, a 0.3 grey, is shared by the whole tube.
    mesh->addColors(1, false);
    mesh->addTriangles(triangleCount, false);
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    TextureTriangleSet& uvTriangles = *mesh->getTextureTriangleSet(0);
    uv.addVertices(uvCount, false, 2);
    uvTriangles.addTriangles(triangleCount, false);

    // The loop is inclusive: rings + 1 rows of vertices close both ends of the length.
    for (int r = 0; r <= rings; ++r) {
        for (int s = 0; s < sides; ++s) {
            const Vector p = tubeVertex(r, s);
            mesh->getVertex(r * sides + s).set(p);
            // Seen from inside: the normals point at the axis.
            mesh->getNormal(r * sides + s).set(-p.getX() / radius, -p.getY() / radius, 0.0f);
        }
        // Column s = sides gets u = repeatAround (10), while column 0 has u = 0. The seam
        // therefore needs its own vertex.
        for (int s = 0; s <= sides; ++s)
            uv.getVertex(r * (sides + 1) + s).set(tubeU(s), tubeV(r));
    }
    mesh->getColor(0).set(0.3f, 0.3f, 0.3f, 1.0f);

    // Positions close the tube (side 15 is side 0); the texture's seam column does not, so the
    // texture triangles name column s + 1 as it is.
    TubeGrid::writeTriangles(*mesh, rings, sides, false);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < sides; ++s) {
            const int pair = r * sides + s;
            // a and b are neighbouring columns of ring r; d and c are the same columns one ring
            // up. With r = 0 and s = 14: a 14, b 15, c 31, d 30.
            const int a = r * (sides + 1) + s, b = a + 1, c = b + sides + 1, d = a + sides + 1;
            uvTriangles.getTriangle(2 * pair).set(a, b, c);
            uvTriangles.getTriangle(2 * pair + 1).set(c, d, a);
        }
    }
}

void Effect10::setScroll(float speed)
{
    // This reads the current time, so it only moves the tube when called again after time has
    // advanced.
    scroll = float(time * double(speed));
}

float Effect10::scrollOffset(float scrollPosition) const
{
    // One texture repeat along the tube is 10000 / 9, about 1111 units. A scroll of 2.25 gives
    // 0.25 x 1111, about 278. Whole scroll units give 0, which looks the same.
    return mathFmod(scrollPosition, 1.0f) * length / repeatAlong;
}

Matrix Effect10::world() const
{
    Matrix m = transform;
    Vector t = m.getTranslation();
    // The offset is added to the translation's z, in the same space as the placement's
    // translation.
    t.setZ(t.getZ() + scrollOffset(scroll));
    m.setTranslation(t);
    return m;
}

void Effect10::render(EngineObject*, int pass)
{
    // This is a bit test, so any pass value containing one of these bits draws.
    if (!running || !mesh || !(pass & (PASS_FRAME | PASS_WATER | PASS_LAYER)))
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    // One plus one blending adds the tube onto the picture; without z writes, it hides nothing
    // drawn later.
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    renderer->setObjectTransform(world(), 0);
    renderer->setTexture(0, texture.get());
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    // The display is created only once, here, after init marked the mesh dirty.
    if (meshDirty) {
        meshDirty = false;
        mesh->createMeshDisplay(renderer, false);
    }
    mesh->renderMeshDisplay();
    // Z writes, blending and defer mode return to the values set here as the render's end state.
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
