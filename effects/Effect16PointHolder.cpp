/*
 * Builds a spot texture in code and a mesh of one textured square for each shown spot. buildMesh
 * first clears every point's changed flag. Only when some flag was set, or meshDirty was already
 * true, does it empty the mesh and refill it through addSpot. A display is created only when at
 * least one spot produced vertices.
 */
#include "effects/Effect16PointHolder.h"

#include "core/MathHelpers.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/TextureFormat.h"
#include "scene/mesh/Mesh.h"

Effect16PointHolder::Effect16PointHolder()
{
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->setTextureSetCount(1);
}

Effect16PointHolder::~Effect16PointHolder() = default;

std::uint32_t Effect16PointHolder::spotPixel(int x, int y, int n)
{
    // Example for n = 256: h = 128. The centre pixel (128, 128) gives v = 1, so it is white. Pixel
    // (0, 128) gives v = 0. The corners fall below 0 and are clamped to black.
    const int h = n / 2;
    const float dx = float(x - h);
    const float dy = float(y - h);
    float v = 1.0f - mathSqrt(dx * dx + dy * dy) / float(h);
    if (v < 0.0f)
        v = 0.0f;
    return Color(v * v, v * v, v * v, 1.0f).getARGB();
}

void Effect16PointHolder::makeTexture(Renderer* renderer, int n)
{
    texture = renderer->createTexture();
    texture->create(n, n, true, defaultTextureFormat);
    SmartPtr<Image> image = texture->getImage(0);
    // Pixels are written only when the texture yields a non-empty top image, but mip levels are
    // still generated and the texture finalized either way.
    if (image && !image->isEmpty()) {
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x)
                image->getPixels()[y * image->getWidth() + x] = spotPixel(x, y, n);
    }
    texture->generateMipLevelsFromTop();
    texture->finalize();
}

void Effect16PointHolder::addSpot(const Effect16Point& point)
{
    // Four vertices, two triangles, one colour and four coordinates are appended. Indices 0..3
    // below address this new block, and addBaseOffsets places them within the whole mesh.
    mesh->addTriangles(2, true);
    mesh->addVertices(4, true);
    mesh->addColors(1, true);
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    TextureTriangleSet& uvTriangles = *mesh->getTextureTriangleSet(0);
    uvTriangles.addTriangles(2, true);
    uv.addVertices(4, true, 2);

    const float s = point.size;
    // Point coordinates 0..1 map to -0.5..0.5. For example, x = 0.7 with size 0.1 spans 0.1 to
    // 0.3.
    const float x = point.x - 0.5f;
    const float y = point.y - 0.5f;
    mesh->getVertex(0).set(x - s, y + s, 0.0f);
    mesh->getVertex(1).set(x + s, y + s, 0.0f);
    mesh->getVertex(2).set(x + s, y - s, 0.0f);
    mesh->getVertex(3).set(x - s, y - s, 0.0f);
    mesh->getTriangle(0).setVertices(0, 1, 2).setColors(0, 0, 0).setMaterial(0).addBaseOffsets(*mesh);
    mesh->getTriangle(1).setVertices(2, 3, 0).setColors(0, 0, 0).setMaterial(0).addBaseOffsets(*mesh);
    uv.getVertex(0).set(0.0f, 0.0f);
    uv.getVertex(1).set(1.0f, 0.0f);
    uv.getVertex(2).set(1.0f, 1.0f);
    uv.getVertex(3).set(0.0f, 1.0f);
    uvTriangles.getTriangle(0).set(0, 1, 2).addBaseOffset(*mesh, 0);
    uvTriangles.getTriangle(1).set(2, 3, 0).addBaseOffset(*mesh, 0);
    mesh->getColor(0).set(point.color.r, point.color.g, point.color.b, 1.0f);
}

void Effect16PointHolder::buildMesh(Renderer* renderer)
{
    for (Effect16Point& point : points) {
        if (point.changed) {
            point.changed = false;
            meshDirty = true;
        }
    }
    if (!meshDirty)
        return;
    // All counts and the bases are reset before refilling, so addSpot's block-relative indices
    // start again from an empty mesh.
    mesh->setTriangleCount(0);
    mesh->getTextureTriangleSet(0)->setCount(0);
    mesh->getTextureVertexSet(0)->setCount(0, 2);
    mesh->setVertexCount(0);
    mesh->setNormalCount(0);
    mesh->setColorCount(0);
    mesh->resetBases();
    for (const Effect16Point& point : points)
        if (point.isShown())
            addSpot(point);
    // When no spot is shown, the mesh is left empty and no new display is made.
    if (mesh->getVertexCount() > 0)
        mesh->createMeshDisplay(renderer, false);
    meshDirty = false;
}
