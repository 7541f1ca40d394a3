/*
 * Builds and animates the aimed copies. buildCopies merges count copies of every template object
 * that has triangles into one mesh, and stores the first copy's world-space vertices in shape.
 * Each render then calls aimCopies, which overwrites every vertex position from shape through the
 * aim matrix of that copy's position. Only the positions are pushed to the display. Copies are
 * appended whole and in the same object order, so vertex j x m + k belongs to copy j.
 */
#include "effects/common/AimedCopies.h"

#include "core/FileIO.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "scene/RM_Object.h"

#include <algorithm>
#include <cmath>

AimedCopies::AimedCopies(Renderer* owner) : Effect(owner) {}

AimedCopies::~AimedCopies() = default;

void AimedCopies::resetSettings()
{
    target.set(0.0f, 0.0f, 0.0f);
    fadeDistance = 100000.0f;
    lengthScale = 1.0f;
}

float AimedCopies::fadeFactor(float distance, float fade)
{
    // The fall-off is linear and clamped at 0. With fade 100, distance 25 gives 0.75, and distance
    // 150 gives -0.5, which is returned as 0.
    const float f = 1.0f - distance / fade;
    return f > 0.0f ? f : 0.0f;
}

Matrix AimedCopies::aimMatrix(const Vector& position, const Vector& aimedAt, float fade, float zScale)
{
    // The placement whose z axis points at the target: the inverse of the look-at view, which
    // for its orthonormal axes is the axes as rows and the position as the fourth row. When the
    // target is the position or lies straight above or below it, the look-at itself decides.
    const float dx = aimedAt.x - position.x, dy = aimedAt.y - position.y, dz = aimedAt.z - position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float f = fadeFactor(distance, fade);
    // x = up x z with up (0, 1, 0).
    const float xx = dz, xz = -dx;
    // across is the length of the direction's horizontal part. It is 0 when the target lies
    // straight above or below, where up x z vanishes.
    const float across = std::sqrt(xx * xx + xz * xz);
    Matrix m;
    // The ratio test also catches directions nearly parallel to up, whatever the distance.
    if (distance < 1e-7f || across / distance < 1e-7f) {
        m.lookAt(position, aimedAt, Vector(0.0f, 1.0f, 0.0f));
        m.scaleLocal(f);
    } else {
        const float zs = 1.0f / distance, xs = 1.0f / across;
        const float zx = dx * zs, zy = dy * zs, zz = dz * zs;
        const float ax = xx * xs, az = xz * xs;
        // y = z x x.
        const float yx = zy * az, yy = zz * ax - zx * az, yz = -zy * ax;
        // Only the z row also takes lengthScale, so copies stretch along their aim. For example, f
        // 0.5 and lengthScale 2 give a z row of unit length.
        const float zf = f * zScale;
        // Rows are the x, y and z axes with the position as the fourth row, in the row-vector form
        // that placeCopy multiplies by.
        m = Matrix(ax * f, 0.0f, az * f, 0.0f, yx * f, yy * f, yz * f, 0.0f, zx * zf, zy * zf, zz * zf, 0.0f,
                   position.x, position.y, position.z, 1.0f);
        return m;
    }
    // In the lookAt branch the z row gets lengthScale here, which matches the direct branch.
    for (int c = 0; c < 3; ++c)
        m.m[2][c] *= zScale;
    return m;
}

void AimedCopies::placeCopy(const Vector* shape, int count, const Matrix& place, Vector* out)
{
    const float(&p)[4][4] = place.m;
    for (int k = 0; k < count; ++k) {
        const float x = shape[k].x, y = shape[k].y, z = shape[k].z;
        // The point is taken as (x, y, z, 1) times the matrix, so row 3 adds the translation.
        out[k].x = x * p[0][0] + y * p[1][0] + z * p[2][0] + p[3][0];
        out[k].y = x * p[0][1] + y * p[1][1] + z * p[2][1] + p[3][1];
        out[k].z = x * p[0][2] + y * p[1][2] + z * p[2][2] + p[3][2];
    }
}

void AimedCopies::forEachMeshWithTriangles(MeshContainer* scene,
                                           const std::function<void(Mesh&, const Matrix&)>& visit)
{
    if (!scene)
        return;
    for (int o = 0; o < scene->getOneMeshCount(); ++o) {
        SmartPtr<OneMesh> node = scene->getOneMesh(o);
        SmartPtr<Mesh> source = node ? node->getMesh() : SmartPtr<Mesh>();
        // Null nodes and meshes without triangles add nothing.
        if (source && source->getTriangleCount() >= 1)
            visit(*source, node->getWorldMatrix());
    }
}

void AimedCopies::buildCopies(const String& objectName, int count)
{
    SmartPtr<MeshContainer> scene = RM_Object::global().getObject(objectName);
    time = 0.0;
    // Each build starts a fresh merged mesh, and shape and copies are cleared with it. As a
    // result, an empty template leaves no copies.
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->setTextureSetCount(1);
    shape.setSize(0);
    copies = 0;

    // The loading screen advances about ten times. For example, count 35 gives step 3, with calls
    // at i = 0, 3, ..., 33.
    const int step = std::max(count / 10, 1);
    for (int i = 0; i < count; ++i) {
        if (i % step == 0)
            updateLoadingScreenOrEndAtAStop();
        // Each point appends one copy of every template mesh, and only point 0 also fills shape.
        forEachMeshWithTriangles(scene.get(),
                                 [&](Mesh& source, const Matrix& world) { appendCopy(source, world, i == 0); });
    }
    // An empty template gives no copies and no display (an empty display cannot be made).
    if (mesh->getVertexCount() == 0 || shape.getSize() == 0)
        return;
    // copies is set only after a non-empty build, which keeps aimCopies and render idle otherwise.
    copies = count;
    mesh->createMeshDisplay(renderer, true);
}

void AimedCopies::appendCopy(Mesh& source, const Matrix& world, bool firstCopy)
{
    Mesh& merged = *mesh;
    const int triangleCount = source.getTriangleCount();
    merged.addTriangles(triangleCount, true);
    merged.addColors(source.getColorCount(), true);
    merged.addNormals(source.getNormalCount(), true);
    merged.addVertices(source.getVertexCount(), true);
    for (int t = 0; t < triangleCount; ++t) {
        Triangle& to = merged.getTriangle(t);
        const Triangle& from = source.triangles[t];
        to.setVertices(from.vertices[0], from.vertices[1], from.vertices[2])
            .setColors(from.colors[0], from.colors[1], from.colors[2])
            .setNormals(from.normals[0], from.normals[1], from.normals[2])
            .setMaterial(from.material)
            .addBaseOffsets(merged);
    }
    for (int c = 0; c < source.getColorCount(); ++c)
        merged.getColor(c).set(source.colors[c]);
    for (int n = 0; n < source.getNormalCount(); ++n)
        merged.getNormal(n).set(source.normals[n]);
    for (int v = 0; v < source.getVertexCount(); ++v)
        merged.getVertex(v).set(source.vertices[v]);

    // Texture layer 0; a template without one gives triangles that read no coordinates.
    TextureTriangleSet* faces = merged.getTextureTriangleSet(0);
    TextureVertexSet* coords = merged.getTextureVertexSet(0);
    // A template without texture sets adds no coordinates and no faces, so every added texture
    // triangle gets the indices -1.
    const bool textured = source.getTextureSetCount() > 0;
    const int coordCount = textured ? source.getTextureVertexSet(0)->getCount() : 0;
    const int faceCount = textured ? source.getTextureTriangleSet(0)->getCount() : 0;
    faces->addTriangles(triangleCount, true);
    coords->addVertices(coordCount, true, 2);
    for (int t = 0; t < triangleCount; ++t) {
        TextureTriangle& to = faces->getTriangle(t);
        // Texture triangles past the template's own count are also given -1.
        if (t < faceCount) {
            const TextureTriangle& from = source.getTextureTriangleSet(0)->triangles[t];
            to.set(from.indices[0], from.indices[1], from.indices[2]).addBaseOffset(merged, 0);
        } else {
            to.set(-1, -1, -1);
        }
    }
    for (int v = 0; v < coordCount; ++v) {
        const float* c = source.getTextureVertexSet(0)->vertices[v].coords;
        coords->getVertex(v).set(c[0], c[1], c[2], c[3]);
    }

    if (materialPending && source.getMaterialCount() > 0) {
        // The copied material replaces the two-sided default set in buildCopies.
        merged.getMaterial(0) = source.getMaterial(0);
        materialPending = false;
    }
    if (firstCopy)
        for (int v = 0; v < source.getVertexCount(); ++v) {
            // Copying p keeps the template vertex intact, and shape holds one copy already placed
            // by its world matrix.
            Vector p = source.vertices[v];
            shape.add(p.transformPoint(world));
        }
}

void AimedCopies::aimCopies()
{
    if (!mesh || copies <= 0)
        return;
    const int m = shape.getSize();
    Vector* out = mesh->vertices.getData();
    const int available = mesh->getVertexCount();
    // The (j + 1) x m bound keeps each copy's block inside the vertex array.
    for (int j = 0; j < copies && (j + 1) * m <= available; ++j)
        placeCopy(shape.getData(), m, aimMatrix(copyPosition(j), target, fadeDistance, lengthScale), out + j * m);
}

void AimedCopies::render(EngineObject*, int pass)
{
    if (!running || (pass != PASS_FRAME && pass != PASS_GLOW) || !mesh || copies <= 0 || !mesh->getMeshDisplay())
        return;
    // The world transform is identity because aimCopies writes world positions directly.
    renderer->setObjectTransform(Matrix(), 0);
    aimCopies();
    // Only the positions changed, so only the last flag is set.
    mesh->updateMeshDisplay(false, false, false, true);
    // Defer mode 2 sorts whole objects by depth, which fits one merged mesh. Mode 1 is restored
    // after the draw.
    renderer->setDeferMode(2);
    mesh->renderMeshDisplay();
    renderer->setDeferMode(1);
}
