// Sections: construction and meshes; motion and hole geometry; update; render.

#include "effects/Effect32.h"

#include "core/MathHelpers.h"
#include "effects/common/ClipPlanes.h"
#include "effects/common/MeshBox.h"
#include "render/CubeTexture.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

namespace {

// The margin by which every clip plane lies outside its face.
constexpr float kMargin = 1.0f;
// Clip planes the sphere uses (one per axis) and those that trim the discs.
constexpr std::uint32_t kSpherePlanes = 7u;
constexpr std::uint32_t kDiscPlanes = 15u;

Vector axisVector(int axis, float length)
{
    return Vector(axis == 0 ? length : 0.0f, axis == 1 ? length : 0.0f, axis == 2 ? length : 0.0f);
}

float component(const Vector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A new mesh with one material of the given flags and one colour.
SmartPtr<Mesh> meshWithMaterial(bool twoSided, bool clearsStage, const Color& color)
{
    SmartPtr<Mesh> mesh = new Mesh();
    mesh->addMaterials(1);
    mesh->getMaterial(0).twoSided = twoSided;
    mesh->getMaterial(0).clearTextureStage = clearsStage;
    mesh->addColors(1, false);
    mesh->getColor(0).set(color);
    return mesh;
}

} // namespace

Effect32::Effect32(Renderer* owner) : Effect(owner) {}

Effect32::~Effect32() = default;

void Effect32::init()
{
    time = 0.0;
    cubeMap = RM_Texture::global().getCubeTexture("sv1_spheres");
    sphereSlices = 40;
    sphereStacks = 40;
    sphereRadius = 50.0f;
    boxHalfX = boxHalfY = boxHalfZ = 50.0f;
    discSegments = 40;
    discHalfHeight = 1.0f;
    sphereMesh = buildSphere();
    boxMesh = buildBox();
    discMesh = buildDisc();
}

SmartPtr<Mesh> Effect32::buildSphere() const
{
    SmartPtr<Mesh> mesh = meshWithMaterial(false, false, Color(1.0f, 1.0f, 1.0f, 1.0f));
    const int slices = sphereSlices, stacks = sphereStacks;
    mesh->addVertices(slices * stacks, false);
    mesh->addNormals(slices * stacks, false);
    mesh->addTriangles(2 * (slices - 1) * (stacks - 1), false);
    for (int j = 0; j < stacks; ++j) {
        const float phi = float(j) / float(stacks - 1) * kMathPi;
        for (int i = 0; i < slices; ++i) {
            const float theta = float(i) / float(slices - 1) * 2.0f * kMathPi;
            const int k = j * slices + i;
            mesh->getVertex(k).set(sphereRadius * mathSin(phi) * mathSin(theta), sphereRadius * mathCos(phi),
                                   sphereRadius * mathSin(phi) * mathCos(theta));
            mesh->getNormal(k) = mesh->getVertex(k).getNormalized();
        }
    }
    for (int j = 0; j + 1 < stacks; ++j) {
        for (int i = 0; i + 1 < slices; ++i) {
            const int a = j * slices + i, c = (j + 1) * slices + i;
            const int k = j * (slices - 1) + i;
            mesh->getTriangle(2 * k).setVertices(a, a + 1, c + 1).normalsFromVertices().setColors(0, 0, 0).setMaterial(0);
            mesh->getTriangle(2 * k + 1).setVertices(c + 1, c, a).normalsFromVertices().setColors(0, 0, 0).setMaterial(0);
        }
    }
    mesh->createMeshDisplay(renderer, false);
    return mesh;
}

SmartPtr<Mesh> Effect32::buildBox() const
{
    SmartPtr<Mesh> mesh = meshWithMaterial(false, false, Color(1.0f, 1.0f, 1.0f, 1.0f));
    mesh->addVertices(8, false);
    mesh->addNormals(8, false);
    mesh->addTriangles(12, false);
    // The corners and faces of the engine's box; each face with its own normal.
    const Vector half(boxHalfX, boxHalfY, boxHalfZ);
    for (int k = 0; k < MeshBox::CORNERS; ++k)
        mesh->getVertex(k) = MeshBox::corner(k, half);
    const Vector faceNormals[6] = {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (int n = 0; n < 6; ++n)
        mesh->getNormal(n) = faceNormals[n];
    // Not referenced: the corner directions of corners 6 and 7.
    mesh->getNormal(6) = mesh->getVertex(6).getNormalized();
    mesh->getNormal(7) = mesh->getVertex(7).getNormalized();
    for (int t = 0; t < MeshBox::TRIANGLES; ++t) {
        const int* k = MeshBox::triangleCorners[t];
        mesh->getTriangle(t).setVertices(k[0], k[1], k[2]).setNormals(t / 2, t / 2, t / 2).setColors(0, 0, 0).setMaterial(0);
    }
    mesh->createMeshDisplay(renderer, false);
    return mesh;
}

SmartPtr<Mesh> Effect32::buildDisc() const
{
    // Drawn into the depth buffer only, so it carries no normals.
    SmartPtr<Mesh> mesh = meshWithMaterial(true, true, Color(0.2f, 0.2f, 0.2f, 1.0f));
    const int segments = discSegments;
    const float h = discHalfHeight;
    mesh->addVertices(2 * segments + 2, false);
    mesh->addTriangles(4 * segments, false);
    mesh->getVertex(0).set(0.0f, -h, 0.0f);
    mesh->getVertex(1).set(0.0f, h, 0.0f);
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kMathPi * float(i) / float(segments);
        mesh->getVertex(2 * i + 2).set(mathSin(a), -h, mathCos(a));
        mesh->getVertex(2 * i + 3).set(mathSin(a), h, mathCos(a));
    }
    const int corners = 4;
    for (int i = 0; i < segments; ++i) {
        const int n = (i + 1) % segments;
        const int b = 2 * i + 2, e = 2 * n + 2;
        const int triangles[corners][3] = {{b + 1, e + 1, 1}, {e, b, 0}, {e + 1, b + 1, b}, {b, e, e + 1}};
        for (int k = 0; k < corners; ++k)
            mesh->getTriangle(corners * i + k)
                .setVertices(triangles[k][0], triangles[k][1], triangles[k][2])
                .normalsFromVertices()
                .setColors(0, 0, 0)
                .setMaterial(0);
    }
    mesh->createMeshDisplay(renderer, false);
    return mesh;
}

// ---------------------------------------------------------------------------------------------
// Motion and hole geometry

Vector Effect32::spherePosition(float t)
{
    return Vector(50.0f * mathSin(t * 1.22f * 1.5f), 50.0f * mathSin(t * 2.13f * 1.4f),
                  50.0f * mathCos(t * 3.12f * 1.3f));
}

Matrix Effect32::boxRotation(float t)
{
    Matrix x, y, z;
    x.rotationX(0.75f * t);
    y.rotationY(0.62f * t);
    z.rotationZ(0.57f * t);
    return x * y * z;
}

Effect32Hole Effect32::hole(const Vector& T, int axis, int side) const
{
    Effect32Hole h;
    h.axis = axis;
    h.side = side;
    h.d = mathFabs((float(side) * boxHalf(axis) - component(T, axis)) / sphereRadius);
    h.radius = sphereRadius * mathCos(h.d * kMathPi * 0.5f);
    return h;
}

Matrix Effect32::discWorld(const Effect32Hole& h, const Vector& T) const
{
    Matrix scale;
    for (int c = 0; c < 3; ++c) {
        scale.m[0][c] *= h.radius;
        scale.m[2][c] *= h.radius;
    }
    // The cylinder stands along y: turned onto x or z for those faces.
    Matrix turn;
    if (h.axis == 0)
        turn.rotationZ(kMathPi / 2.0f);
    else if (h.axis == 2)
        turn.rotationX(kMathPi / 2.0f);
    Vector facePoint = T;
    if (h.axis == 0)
        facePoint.x = float(h.side) * boxHalfX;
    else if (h.axis == 1)
        facePoint.y = float(h.side) * boxHalfY;
    else
        facePoint.z = float(h.side) * boxHalfZ;
    return scale * turn * Matrix(facePoint) * rotation;
}

Quaternion Effect32::sidePlane(int axis, int side) const
{
    // Two directions in the plane whose cross product is the axis; swapped for the + face so
    // that the normal points into the box.
    const Vector p1 = axisVector(axis, float(side) * (boxHalf(axis) + kMargin));
    const Vector u = axisVector((axis + 1) % 3, 1.0f), v = axisVector((axis + 2) % 3, 1.0f);
    if (side < 0)
        return ClipPlanes::through(p1, p1 + u, p1 + v, rotation);
    return ClipPlanes::through(p1, p1 + v, p1 + u, rotation);
}

Quaternion Effect32::sphereClipPlane(int axis, const Vector& T) const
{
    return sidePlane(axis, component(T, axis) <= 0.0f ? -1 : 1);
}

// ---------------------------------------------------------------------------------------------
// Update and render

void Effect32::update(double dt)
{
    if (!running)
        return;
    time += dt;
    const float t = float(time);
    placement.setTranslation(spherePosition(t));
    rotation = boxRotation(t);
}

void Effect32::punchHoles(int axis, const Vector& T)
{
    // Planes 0-3: the faces of the two other axes, in axis order, - face first.
    int plane = 0;
    for (int other = 0; other < 3; ++other) {
        if (other == axis)
            continue;
        renderer->setClipPlane(plane++, sidePlane(other, -1));
        renderer->setClipPlane(plane++, sidePlane(other, 1));
    }
    ClipPlanes::enable(renderer, kDiscPlanes);
    for (int side : {-1, 1}) {
        const Effect32Hole h = hole(T, axis, side);
        if (!h.isOpen())
            continue;
        renderer->setObjectTransform(discWorld(h, T), 0);
        discMesh->renderMeshDisplay();
    }
}

void Effect32::render(EngineObject*, int pass)
{
    if (!running || (pass != PASS_FRAME && pass != PASS_LAYER) || !sphereMesh)
        return;
    const Vector T = placement.getTranslation();

    // The sphere, clipped to the box, behind nothing: no depth writes.
    ClipPlanes::enable(renderer, kSpherePlanes);
    for (int axis = 0; axis < 3; ++axis)
        renderer->setClipPlane(axis, sphereClipPlane(axis, T));
    renderer->setTexture(0, cubeMap.get());
    renderer->setObjectTransform(placement * rotation, 0);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    sphereMesh->renderMeshDisplay();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);

    // Additive and immediate from here; the meshes' own culling is held off until the box.
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    ClipPlanes::disable(renderer, kSpherePlanes);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setDeferMode(0);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->setStateChangeable(RS_CULLMODE, false);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);

    // The glow core: half size, unclipped.
    Matrix half;
    half.scaleLocal(0.5f);
    renderer->setObjectTransform(half * renderer->getObjectTransform(0), 0);
    sphereMesh->renderMeshDisplay();
    // The discs write depth and leave the colour: ZERO x source + ONE x target.
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ZERO);

    for (int axis : {1, 0, 2})
        punchHoles(axis, T);

    ClipPlanes::disable(renderer, kDiscPlanes);
    renderer->setStateChangeable(RS_CULLMODE, true);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);

    // The box: where a disc lies nearer, its face fails the depth test and the sphere shows.
    renderer->setObjectTransform(rotation, 0);
    renderer->setTexture(0, cubeMap.get());
    boxMesh->renderMeshDisplay();
}
